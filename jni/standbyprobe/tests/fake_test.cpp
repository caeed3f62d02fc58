// The probe against a fake GetPwrCapabilities: a failed call answers
// false whatever it left in the structure; a successful one answers whether
// the AoAc byte is non-zero, as exactly JNI_TRUE. Each call is made over a
// dirty stack and must hand the power manager a cleared structure.
#include <gtest/gtest.h>

#include "dirty_stack.h"
#include "fake_jni.h"
#include "powrprof_fake.h"
#include "standbyprobe_natives.h"

namespace {

struct Case {
  const char* name;
  BOOLEAN result;
  bool writes;
  BYTE aoAc;
  BYTE others;
  jboolean expected;
};

const Case kCases[] = {
    {"failure with AoAc set", FALSE, true, 1, 0xFF, JNI_FALSE},
    {"success, AoAc 0, all else set", TRUE, true, 0, 0xFF, JNI_FALSE},
    {"success, AoAc never written", TRUE, false, 0, 0, JNI_FALSE},
    {"success, AoAc 1", TRUE, true, 1, 0, JNI_TRUE},
    {"success, AoAc 2", TRUE, true, 2, 0, JNI_TRUE},
    {"success, AoAc 255", TRUE, true, 255, 0, JNI_TRUE},
};

TEST(FakePowrprof, AnswersFromResultAndAoAcByte) {
  fakejni::FakeEnv jni;
  // A static native: the class stands where a receiver would.
  jclass slumbercall = static_cast<jclass>(jni.object("WindowsSlumbercall"));
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    powrprofFake = PowrprofFake{c.result, c.writes, c.aoAc, c.others};
    dirtyStack(0xFF);
    const jboolean answer = SlumbercallNatives::get().nativeIsWindowsAoAcDevice(jni.env(), slumbercall);
    EXPECT_EQ(int(answer), int(c.expected));
    EXPECT_EQ(powrprofFake.calls, 1);
    EXPECT_TRUE(powrprofFake.arrivedCleared);
  }
  EXPECT_TRUE(jni.calls.empty());  // no Java object is touched
}

}  // namespace
