// Which frames GDI may read from a Java array. Kept apart from the painter's
// JAWT and GDI code, with no Windows header, so that the checks also build
// natively for the fuzzing harness.
#pragma once

#include <jni.h>
#include <stdint.h>

namespace framepainter {

// A camera frame's code (1 or 2) and positive sizes. Codes 0 and -1 would give
// 16 and 8 bits per pixel (8 needs a colour table the description does not
// carry); every other code gives a bit count GDI refuses.
inline bool cameraFrame(jint frameWidth, jint frameHeight, jint pixelFormat) {
  return (pixelFormat == 1 || pixelFormat == 2) && frameWidth > 0 && frameHeight > 0;
}

// Whether the array holds stride x frame height bytes, so that GDI reads
// nothing beyond it; only for a cameraFrame(). 64-bit arithmetic, and the
// product is never formed: no size the host passes can wrap around.
inline bool fitsInArray(jint frameWidth, jint frameHeight, jint pixelFormat, jsize length) {
  const int64_t bitsPerPixel = 16 + 8 * int64_t(pixelFormat);
  const int64_t stride = ((frameWidth * bitsPerPixel + 31) / 32) * 4;
  return stride <= length / frameHeight;
}

}  // namespace framepainter
