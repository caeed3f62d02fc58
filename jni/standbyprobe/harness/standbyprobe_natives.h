// standbyprobe's native: that of com.lullwatch.windows.WindowsSlumbercall.
#pragma once

#include "com_lullwatch_windows_WindowsSlumbercall.h"  // the natives as Java declares them
#include "natives.h"

#define SLUMBERCALL_NATIVES(native) \
  native(com_lullwatch_windows_WindowsSlumbercall, nativeIsWindowsAoAcDevice)
LULLWATCH_NATIVES_TABLE(SlumbercallNatives, SLUMBERCALL_NATIVES)
