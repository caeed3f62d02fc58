// framepainter: the one native of com.lullwatch.windows.WindowsNativeCameraSurface.
// Paints one camera frame, held in a Java byte[], onto the component through
// its JAWT drawing surface: the array, described to GDI as a bottom-up
// device-independent bitmap, is stretched by StretchDIBits into the
// destination rectangle of the surface's device context, flipped so that the
// array's first row lands on top. Nothing is converted, copied or kept.
#include <windows.h>

#include <climits>

#include <jawt_md.h>
#include <jni.h>

#include "com_lullwatch_windows_WindowsNativeCameraSurface.h"  // the Java declarations, from javac -h

#include "camera_frame.h"
#include "jni_guards.h"

using framepainter::cameraFrame;
using framepainter::fitsInArray;

namespace {

// GDI negates a destination extent to mirror, and reaches the far edge
// (x + width, y + height): an extent of INT_MIN has no negation (StretchDIBits
// divides by zero on it under Wine), and past the int range the edge wraps
// (StretchDIBits can then spin for good under Wine). Every other rectangle,
// however large, far or mirrored, goes to GDI as it is.
bool destinationGdiTakes(jint x, jint y, jint width, jint height) {
  const auto isInt = [](long long value) { return value >= INT_MIN && value <= INT_MAX; };
  return width != INT_MIN && height != INT_MIN && isInt((long long)x + width) && isInt((long long)y + height);
}

}  // namespace

extern "C" {

// What is obtained is given back in reverse order on every path, and only
// what was obtained, by the guards going out of scope: no surface, nothing
// to free; a failed lock, no unlock; no information, nothing to free but the
// lock and the surface; the array's elements first of all. A Java exception
// that a JAWT step leaves pending ends the paint there: what was obtained is
// given back, no JNI function is called with it pending, and it reaches the
// caller.
JNIEXPORT void JNICALL Java_com_lullwatch_windows_WindowsNativeCameraSurface_nativePaint(
    JNIEnv* env, jobject component, jint /* never read */, jbyteArray pixels, jint frameWidth, jint frameHeight,
    jint pixelFormat, jint x, jint y, jint width, jint height) {
  const auto pending = [env] { return env->ExceptionCheck() == JNI_TRUE; };
  JAWT awt = {};
  awt.version = JAWT_VERSION_1_3;
  const jboolean haveAwt = JAWT_GetAWT(env, &awt);
  if (pending() || haveAwt == JNI_FALSE) return;

  lullwatch::DrawingSurface surface(awt, env, component);
  if (pending()) return;
  lullwatch::DrawingSurfaceLock lock(surface);
  if (pending()) return;
  lullwatch::DrawingSurfaceInfo info(lock);
  if (pending() || !info) return;
  auto* win32DrawingSurfaceInfo = static_cast<JAWT_Win32DrawingSurfaceInfo*>(info.get()->platformInfo);
  if (pixels == nullptr || win32DrawingSurfaceInfo == nullptr) return;

  if (!cameraFrame(frameWidth, frameHeight, pixelFormat)) return;
  if (!destinationGdiTakes(x, y, width, height)) return;
  if (!fitsInArray(frameWidth, frameHeight, pixelFormat, env->GetArrayLength(pixels))) return;
  lullwatch::ReadOnlyElements elements(env, pixels);
  // OutOfMemoryError is pending; it reaches the caller when the method returns.
  if (!elements) return;

  BITMAPINFO bitmapInfo = {};
  bitmapInfo.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bitmapInfo.bmiHeader.biWidth = frameWidth;
  bitmapInfo.bmiHeader.biHeight = frameHeight;  // bottom-up
  bitmapInfo.bmiHeader.biPlanes = 1;
  bitmapInfo.bmiHeader.biBitCount = WORD(16 + 8 * pixelFormat);
  bitmapInfo.bmiHeader.biCompression = BI_RGB;

  const HDC hdc = win32DrawingSurfaceInfo->hdc;
  SetStretchBltMode(hdc, COLORONCOLOR);
  // The source starts at y = frame height with an extent of minus the frame
  // height: its sign differs from a positive destination height's, so GDI
  // mirrors the bottom-up bitmap and the array's first row lands on top.
  StretchDIBits(hdc, x, y, width, height, 0, frameHeight, frameWidth, -frameHeight, elements.bytes(), &bitmapInfo,
                DIB_RGB_COLORS, SRCCOPY);
}

}  // extern "C"
