// The built standbyprobe.dll (STANDBYPROBE_DLL names it) on Wine's own
// POWRPROF, whose GetPwrCapabilities succeeds but never writes the AoAc byte.
// The answer must be false, however dirty the stack under the call is.
#include <windows.h>

#include <gtest/gtest.h>

#include "dirty_stack.h"
#include "fake_jni.h"
#include "standbyprobe_natives.h"

namespace {

TEST(RealPowrprof, AnswersFalseEveryTime) {
  const auto probe = SlumbercallNatives::get().nativeIsWindowsAoAcDevice;
  fakejni::FakeEnv jni;
  // A static native: the class stands where a receiver would.
  jclass slumbercall = static_cast<jclass>(jni.object("WindowsSlumbercall"));

  for (int i = 0; i < 3; ++i) EXPECT_EQ(probe(jni.env(), slumbercall), JNI_FALSE) << "call " << i;
  for (unsigned char fill : {0xFF, 0x01, 0x80}) {
    dirtyStack(fill);
    EXPECT_EQ(probe(jni.env(), slumbercall), JNI_FALSE) << "stack filled with " << int(fill);
  }
  EXPECT_TRUE(jni.calls.empty());  // no Java object is touched
}

}  // namespace
