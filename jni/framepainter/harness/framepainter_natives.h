// framepainter's native: that of com.lullwatch.windows.WindowsNativeCameraSurface
// on Windows.
#pragma once

#include "com_lullwatch_windows_WindowsNativeCameraSurface.h"  // the natives as Java declares them
#include "natives.h"

#define WINDOWS_CAMERA_SURFACE_NATIVES(native) \
  native(com_lullwatch_windows_WindowsNativeCameraSurface, nativePaint)
LULLWATCH_NATIVES_TABLE(WindowsCameraSurfaceNatives, WINDOWS_CAMERA_SURFACE_NATIVES)
