// framepainter's size checks, built natively: whatever frame sizes, pixel
// code, array length and destination the host passes, GDI is let read a
// frame only when the array holds all of it, and always when it does.
//
// When the checks say yes, the harness reads every byte GDI would read for
// that bitmap from a heap block of exactly the array's length, so a check
// that lets too much through is an AddressSanitizer report. Beside that, the
// answer is compared with the bitmap rule reckoned in 128 bits.
//
// Input, read front to back (bytes past the end read as 0):
//   choice  one byte: bit 0 any width, bit 1 any height, bit 2 any code,
//           bit 3 any length, asked about only (no array is made)
//   width, height   four bytes little endian when any, else one byte - 2
//   code    four bytes when any, else one byte % 7 - 2
//   length  four bytes when any, else two (an array of up to 64 KiB - 1)
//   x, y, destination width and height, four bytes each
#include <jni.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "camera_frame.h"
#include "fuzz_input.h"

namespace {

using u128 = unsigned __int128;

[[noreturn]] void fail(const char* what, jint width, jint height, jint code, jsize length) {
  std::fprintf(stderr, "%s: width %d, height %d, code %d, array length %d\n", what, int(width), int(height),
               int(code), int(length));
  std::abort();
}

// Bytes of a row of the bottom-up DIB: ((width x bits per pixel + 31) div 32) x 4.
u128 strideOf(jint width, jint code) { return (u128(width) * u128(16 + 8 * int64_t(code)) + 31) / 32 * 4; }

// The painter's questions, in its order: the array's length is asked only
// of a camera frame.
bool gdiMayRead(jint width, jint height, jint code, jsize length) {
  return framepainter::cameraFrame(width, height, code) && framepainter::fitsInArray(width, height, code, length);
}

volatile uint8_t sink;

// What StretchDIBits reads for the painter's call: the whole source frame,
// stride x height bytes, whatever the destination (even an empty or mirrored
// one), so the destination does not narrow the read.
void readLikeGdi(const uint8_t* bits, jint width, jint height, jint code, jint, jint, jint, jint) {
  const size_t bytes = size_t(strideOf(width, code) * u128(height));
  uint8_t sum = 0;
  for (size_t i = 0; i < bytes; ++i) sum = uint8_t(sum + bits[i]);
  sink = sum;
}


}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t count) {
  FuzzInput in(data, count);
  const uint8_t choice = in.byte();
  const jint width = in.size(choice & 1);
  const jint height = in.size(choice & 2);
  const jint code = (choice & 4) ? in.i32() : jint(in.byte() % 7) - 2;
  const bool onlyAsk = choice & 8;
  const jsize length = onlyAsk ? in.i32() : jsize(in.byte() | in.byte() << 8);
  const jint x = in.i32(), y = in.i32(), destWidth = in.i32(), destHeight = in.i32();

  const bool yes = gdiMayRead(width, height, code, length);

  if (yes && (code != 1 && code != 2)) fail("a bitmap of another code let through", width, height, code, length);
  if (yes && (width <= 0 || height <= 0)) fail("a size that is not positive let through", width, height, code, length);

  if (yes && !onlyAsk) {
    auto* bits = static_cast<uint8_t*>(std::malloc(size_t(length)));
    if (bits == nullptr && length > 0) return 0;
    if (length > 0) std::memset(bits, 0x5A, size_t(length));
    readLikeGdi(bits, width, height, code, x, y, destWidth, destHeight);
    std::free(bits);
  }

  const bool fits = (code == 1 || code == 2) && width > 0 && height > 0 && length >= 0 &&
                    strideOf(width, code) * u128(height) <= u128(length);
  if (yes && !fits) fail("a frame the array does not hold let through", width, height, code, length);
  if (!yes && fits) fail("a frame the array holds turned away", width, height, code, length);
  return 0;
}
