// framepainter.dll as a JVM finds it: loaded by the path FRAMEPAINTER_DLL
// names, the native looked up by its JNI name. Used by the Wine tests, the
// benchmark and the demo, each beside the test jawt.dll.
#pragma once

#include <windows.h>

#include <jni.h>

#include <cstdint>
#include <vector>

#include "com_lullwatch_windows_WindowsNativeCameraSurface.h"  // the natives as Java declares them

using NativePaint = decltype(&Java_com_lullwatch_windows_WindowsNativeCameraSurface_nativePaint);

struct PainterDll {
  HMODULE module;
  NativePaint nativePaint;
};

// Loads the DLL once; exits the program with a message when it cannot.
const PainterDll& painterDll();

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
