// A camera frame as the Java host hands it to nativePaint, for the programs
// that paint one: pixel format 1 is blue, green, red; 2 is blue, green, red
// and a fourth byte GDI must not show; the first row on top, each row padded
// to a multiple of four bytes.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The bytes of one row of `width` pixels, padding included.
inline int hostStride(jint code, int width) { return (width * (code == 1 ? 3 : 4) + 3) / 4 * 4; }

// `height` rows `stride` bytes apart: pixel (x, y) is colourOf(x, y) as
// 0xRRGGBB, and for code 2 then fourthOf(x, y); the padding holds `fill`.
template <class ColourOf, class FourthOf>
std::vector<jbyte> hostFrame(jint code, int width, int height, int stride, jbyte fill, ColourOf colourOf,
                             FourthOf fourthOf) {
  const int bytesPerPixel = code == 1 ? 3 : 4;
  std::vector<jbyte> bytes(std::size_t(stride) * height, fill);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::uint32_t c = colourOf(x, y);
      jbyte* p = &bytes[std::size_t(y) * stride + std::size_t(x) * bytesPerPixel];
      p[0] = jbyte(c & 0xFF);
      p[1] = jbyte(c >> 8 & 0xFF);
      p[2] = jbyte(c >> 16 & 0xFF);
      if (bytesPerPixel == 4) p[3] = jbyte(fourthOf(x, y));
    }
  }
  return bytes;
}
