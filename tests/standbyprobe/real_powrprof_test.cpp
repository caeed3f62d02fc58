// The built standbyprobe.dll (STANDBYPROBE_DLL names it) on Wine's own
// POWRPROF, whose GetPwrCapabilities succeeds but never writes the AoAc byte.
// The answer must be false, however dirty the stack under the call is.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "dirty_stack.h"
#include "fake_jni.h"
#include "probe_native.h"

namespace {

ProbeNative loadProbe() {
  const char* env = std::getenv("STANDBYPROBE_DLL");
  std::string path = env ? env : "standbyprobe.dll";
  if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix path, as Wine sees it
  HMODULE dll = LoadLibraryA(path.c_str());
  if (!dll) return nullptr;
  FARPROC p = GetProcAddress(dll, "Java_com_lullwatch_windows_WindowsSlumbercall_nativeIsWindowsAoAcDevice");
  return reinterpret_cast<ProbeNative>(reinterpret_cast<void*>(p));
}

TEST(RealPowrprof, AnswersFalseEveryTime) {
  ProbeNative probe = loadProbe();
  ASSERT_NE(probe, nullptr) << "cannot load the probe (error " << GetLastError() << ")";
  fakejni::FakeEnv jni;
  jobject receiver = jni.object("WindowsSlumbercall");

  for (int i = 0; i < 3; ++i) EXPECT_EQ(probe(jni.env(), receiver), JNI_FALSE) << "call " << i;
  for (unsigned char fill : {0xFF, 0x01, 0x80}) {
    dirtyStack(fill);
    EXPECT_EQ(probe(jni.env(), receiver), JNI_FALSE) << "stack filled with " << int(fill);
  }
  EXPECT_TRUE(jni.calls.empty());  // no Java object is touched
}

}  // namespace
