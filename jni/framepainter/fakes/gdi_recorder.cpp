/*
 * Redirects a loaded painter DLL's gdi32 imports of SetStretchBltMode and StretchDIBits to
 * recorders. Each recorder adds a line to the test jawt's record and then passes the call on to
 * the real gdi32 function. The StretchDIBits recorder also keeps a copy of its arguments,
 * description and source bytes. recordGdiCalls fills in the real function pointers, so it runs
 * before the painter paints; lastStretchDIBits returns that shared copy, which each later call
 * overwrites.
 */
#include "gdi_recorder.h"

#include <cstring>
#include <string>

#include "test_jawt.h"

namespace {

using SetStretchBltModeFn = int(WINAPI*)(HDC, int);
using StretchDIBitsFn = int(WINAPI*)(HDC, int, int, int, int, int, int, int, int, const void*, const BITMAPINFO*,
                                     UINT, DWORD);
// Filled by recordGdiCalls from gdi32's exports; the recorders call on through them.
SetStretchBltModeFn realSetStretchBltMode = nullptr;
StretchDIBitsFn realStretchDIBits = nullptr;
StretchDIBitsCall last;

// The suffix marks a call on a device context other than the test jawt's, so a record shows a
// paint that missed the surface.
void recordOn(const char* call, HDC hdc, const std::string& detail) {
  std::string line = call;
  if (!detail.empty()) line += " " + detail;
  if (hdc != JawtTest_Hdc()) line += ": another device context";
  JawtTest_Record(line.c_str());
}

int WINAPI recordSetStretchBltMode(HDC hdc, int mode) {
  // Other modes are recorded by number, for example "SetStretchBltMode mode 1".
  recordOn("SetStretchBltMode", hdc, mode == COLORONCOLOR ? "COLORONCOLOR" : "mode " + std::to_string(mode));
  return realSetStretchBltMode(hdc, mode);
}

int WINAPI recordStretchDIBits(HDC hdc, int xDest, int yDest, int destWidth, int destHeight, int xSrc, int ySrc,
                               int srcWidth, int srcHeight, const void* bits, const BITMAPINFO* info, UINT usage,
                               DWORD rop) {
  recordOn("StretchDIBits", hdc, "");
  // description and bytes start empty and stay empty when no BITMAPINFO is given.
  last = StretchDIBitsCall{hdc,  xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight,
                           bits, {},    {},    usage,     rop};
  if (info) {
    const auto* raw = reinterpret_cast<const std::uint8_t*>(info);
    last.description.assign(raw, raw + sizeof(BITMAPINFO));
    const BITMAPINFOHEADER& h = info->bmiHeader;
    // Rows round up to 4 bytes: 95 pixels at 24 bits is 285 bytes, giving a stride of (2280 + 31)
    // / 32 * 4 = 288.
    const long long stride = ((long long)h.biWidth * h.biBitCount + 31) / 32 * 4;
    const long long size = stride * (h.biHeight < 0 ? -(long long)h.biHeight : h.biHeight);
    // A negative biHeight, meaning top-down rows, is counted by its size. Bytes are copied only
    // when the size is positive and under 1 << 26; otherwise bytes stays empty.
    if (bits && h.biWidth > 0 && size > 0 && size < (1 << 26)) {
      const auto* b = static_cast<const std::uint8_t*>(bits);
      last.bytes.assign(b, b + size);
    }
  }
  return realStretchDIBits(hdc, xDest, yDest, destWidth, destHeight, xSrc, ySrc, srcWidth, srcHeight, bits, info,
                           usage, rop);
}

}  // namespace

int recordGdiCalls(HMODULE painter) {
  HMODULE gdi = GetModuleHandleA("gdi32.dll");
  realSetStretchBltMode = reinterpret_cast<SetStretchBltModeFn>(
      reinterpret_cast<void*>(GetProcAddress(gdi, "SetStretchBltMode")));
  realStretchDIBits =
      reinterpret_cast<StretchDIBitsFn>(reinterpret_cast<void*>(GetProcAddress(gdi, "StretchDIBits")));

  auto* base = reinterpret_cast<std::uint8_t*>(painter);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
  int redirected = 0;
  // The import descriptors end at one whose Name is zero. OriginalFirstThunk lists the imported
  // names, and FirstThunk lists the slots the loader filled, in the same order.
  for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
    if (_stricmp(reinterpret_cast<const char*>(base + d->Name), "gdi32.dll") != 0) continue;
    auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
    auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
    for (; names->u1.AddressOfData; ++names, ++slots) {
      // An import by ordinal has no name to match, so it is skipped.
      if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
      const char* name = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData)->Name;
      void* recorder = nullptr;
      if (std::strcmp(name, "SetStretchBltMode") == 0) recorder = reinterpret_cast<void*>(&recordSetStretchBltMode);
      if (std::strcmp(name, "StretchDIBits") == 0) recorder = reinterpret_cast<void*>(&recordStretchDIBits);
      if (!recorder) continue;
      DWORD protection;
      // The write-enable lasts for this one write, and the old protection is put back afterwards.
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, PAGE_READWRITE, &protection);
      slots->u1.Function = reinterpret_cast<ULONG_PTR>(recorder);
      VirtualProtect(&slots->u1.Function, sizeof slots->u1.Function, protection, &protection);
      ++redirected;
    }
  }
  return redirected;
}

const StretchDIBitsCall& lastStretchDIBits() { return last; }
