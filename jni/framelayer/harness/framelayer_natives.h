// libframelayer's natives: those of com.lullwatch.windows.WindowsNativeCameraSurface
// on macOS.
#pragma once

#include "com_lullwatch_windows_WindowsNativeCameraSurface.h"  // the natives as Java declares them
#include "natives.h"

#define MAC_CAMERA_SURFACE_NATIVES(native)                                   \
  native(com_lullwatch_windows_WindowsNativeCameraSurface, macNativePaint) \
  native(com_lullwatch_windows_WindowsNativeCameraSurface, macNativeHideCaLayer)
LULLWATCH_NATIVES_TABLE(MacCameraSurfaceNatives, MAC_CAMERA_SURFACE_NATIVES)
