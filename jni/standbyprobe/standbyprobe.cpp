// JNI bridge of com.lullwatch.windows.WindowsSlumbercall: whether the power
// manager reports the always-on, always-connected power model (AoAc).
#include <jni.h>

#include "com_lullwatch_windows_WindowsSlumbercall.h"  // the Java declaration, from javac -h

#include <windows.h>
#include <powrprof.h>

namespace {

// mingw-w64's SYSTEM_POWER_CAPABILITIES predates the AoAc member; in the
// platform's 76-byte layout it is the byte at offset 20 (a spare byte here).
constexpr size_t kAoAcOffset = 20;
static_assert(sizeof(SYSTEM_POWER_CAPABILITIES) == 76, "AoAc is read by its offset in the 76-byte layout");

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL Java_com_lullwatch_windows_WindowsSlumbercall_nativeIsWindowsAoAcDevice(JNIEnv*, jclass) {
  // Cleared first: a power manager that does not write AoAc (Wine; Windows
  // versions from before it) must read as false, not as stack leftovers.
  SYSTEM_POWER_CAPABILITIES systemPowerCapabilities = {};
  if (!GetPwrCapabilities(&systemPowerCapabilities)) return JNI_FALSE;
  const BYTE aoAc = reinterpret_cast<const BYTE*>(&systemPowerCapabilities)[kAoAcOffset];
  return aoAc != 0 ? JNI_TRUE : JNI_FALSE;
}

}  // extern "C"
