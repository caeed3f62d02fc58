// What framepainter.dll asks of GDI, recorded on the way: for the programs
// that must see the calls, not only the pixels they paint.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

// Points the DLL's import-table entries for SetStretchBltMode and
// StretchDIBits at recorders that add a line to the test jawt's record and
// pass the call on to GDI unchanged. Returns how many entries it redirected.
int recordGdiCalls(HMODULE painter);

// The arguments of the last StretchDIBits that went through the recorder, with
// copies of the bitmap description (header and one colour entry) and of the
// bytes it described.
struct StretchDIBitsCall {
  HDC hdc;
  int xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight;
  const void* bits;
  std::vector<std::uint8_t> description;  // sizeof(BITMAPINFO) bytes
  std::vector<std::uint8_t> bytes;        // stride x |biHeight| bytes from bits
  UINT usage;
  DWORD rop;
};
const StretchDIBitsCall& lastStretchDIBits();
