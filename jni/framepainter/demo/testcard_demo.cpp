// framepainter's demo: a small test card, as a camera would deliver it in a
// Java byte[], painted through framepainter.dll's nativePaint onto the test
// jawt's drawing surface by Wine's real GDI, once per pixel-format code, at
// its own size and at twice it. What GDI painted is read back and written to
// a PNG file, so that colours, orientation and scaling can be seen at a
// glance, and checked against the card here as well.
//   framepainter-demo OUTPUT.png
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "framepainter_natives.h"
#include "host_frame.h"
#include "test_jawt.h"

namespace {

constexpr int kCardWidth = 95;  // odd: code 1 rows carry 3 filler bytes
constexpr int kCardHeight = 64;
constexpr int kMargin = 12, kLabel = 16;
constexpr int kCanvasWidth = 3 * kMargin + 3 * kCardWidth;
constexpr int kCanvasHeight = 2 * (kMargin + kLabel + 2 * kCardHeight) + kMargin;
constexpr DWORD kCanvas = 0x303030;

// The card, 0x00RRGGBB. Top half: eight colour bars, white to black. Then a
// grey ramp, dark on the left. Bottom: a 1-pixel checkerboard (2 x 2 blocks
// when doubled), a yellow "F" that reads right only the right way up and
// round, and 1-pixel red, green and blue stripes. A white frame all round.
DWORD cardColour(int x, int y) {
  static const DWORD bars[8] = {0xFFFFFF, 0xFFFF00, 0x00FFFF, 0x00FF00, 0xFF00FF, 0xFF0000, 0x0000FF, 0x000000};
  if (x == 0 || y == 0 || x == kCardWidth - 1 || y == kCardHeight - 1) return 0xFFFFFF;
  if (y < 32) return bars[(x - 1) * 8 / (kCardWidth - 2)];
  if (y < 44) {
    const DWORD grey = DWORD((x - 1) * 255 / (kCardWidth - 3));
    return grey << 16 | grey << 8 | grey;
  }
  if (x < 32) return (x + y) % 2 ? 0xFFFFFF : 0x000000;
  if (x < 63) {
    const bool stem = x >= 40 && x <= 42 && y >= 47 && y <= 60;
    const bool top = x >= 40 && x <= 54 && y >= 47 && y <= 49;
    const bool middle = x >= 40 && x <= 50 && y >= 53 && y <= 55;
    return stem || top || middle ? 0xFFD000 : 0x202060;
  }
  static const DWORD stripes[3] = {0xFF0000, 0x00FF00, 0x0000FF};
  return stripes[(x - 63) % 3];
}

// The card as the host hands it over; padding and code 2's fourth bytes 0x7F.
std::vector<jbyte> cardBytes(int code) {
  return hostFrame(code, kCardWidth, kCardHeight, hostStride(code, kCardWidth), jbyte(0x7F), cardColour,
                   [](int, int) { return 0x7F; });
}

// PNG: 8-bit RGB, no filtering, zlib's stored blocks.
std::uint32_t crc32(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0) {
  static std::uint32_t table[256];
  if (!table[1]) {
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      table[n] = c;
    }
  }
  crc = ~crc;
  for (std::size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
  return ~crc;
}

void putBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(std::uint8_t(value >> shift));
}

void chunk(std::vector<std::uint8_t>& png, const char* type, const std::vector<std::uint8_t>& data) {
  putBigEndian(png, std::uint32_t(data.size()));
  const std::size_t start = png.size();
  png.insert(png.end(), type, type + 4);
  png.insert(png.end(), data.begin(), data.end());
  putBigEndian(png, crc32(&png[start], png.size() - start));
}

bool writePng(const std::string& path, const DWORD* pixels, int width, int height) {
  std::vector<std::uint8_t> raw;
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // filter: none
    for (int x = 0; x < width; ++x) {
      const DWORD c = pixels[y * width + x];
      raw.push_back(std::uint8_t(c >> 16));
      raw.push_back(std::uint8_t(c >> 8));
      raw.push_back(std::uint8_t(c));
    }
  }
  std::vector<std::uint8_t> zlib = {0x78, 0x01};
  for (std::size_t at = 0; at < raw.size(); at += 65535) {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - at);
    zlib.push_back(at + n == raw.size() ? 1 : 0);
    zlib.push_back(std::uint8_t(n));
    zlib.push_back(std::uint8_t(n >> 8));
    zlib.push_back(std::uint8_t(~n));
    zlib.push_back(std::uint8_t(~n >> 8));
    zlib.insert(zlib.end(), raw.begin() + std::ptrdiff_t(at), raw.begin() + std::ptrdiff_t(at + n));
  }
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t byte : raw) a = (a + byte) % 65521, b = (b + a) % 65521;
  putBigEndian(zlib, b << 16 | a);

  std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<std::uint8_t> header;
  putBigEndian(header, std::uint32_t(width));
  putBigEndian(header, std::uint32_t(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB
  chunk(png, "IHDR", header);
  chunk(png, "IDAT", zlib);
  chunk(png, "IEND", {});
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return false;
  const bool written = std::fwrite(png.data(), 1, png.size(), file) == png.size();
  return std::fclose(file) == 0 && written;
}

void label(HDC hdc, int x, int y, const char* text) {
  SetBkMode(hdc, TRANSPARENT);
  SetTextColor(hdc, RGB(0xE0, 0xE0, 0xE0));
  TextOutA(hdc, x, y, text, int(std::strlen(text)));
}

// "framepainter.dll 1.0.0 (lullwatch natives)": the version resource of the
// loaded DLL, read as Explorer reads it.
std::string versionLine(HMODULE module) {
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(module, path, MAX_PATH);
  const DWORD size = length && length < MAX_PATH ? GetFileVersionInfoSizeW(path, nullptr) : 0;
  std::vector<char> info(size);
  auto text = [&](const wchar_t* key) -> std::string {
    wchar_t* value = nullptr;
    UINT chars = 0;
    std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
    if (!VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&value), &chars) || !chars) return "?";
    return std::string(value, value + chars - 1);  // ASCII text; chars counts the terminator
  };
  if (!size || !GetFileVersionInfoW(path, 0, size, info.data())) return "framepainter.dll: no version resource";
  return text(L"OriginalFilename") + " " + text(L"FileVersion") + " (" + text(L"ProductName") + ")";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: framepainter-demo OUTPUT.png\n");
    return 2;
  }
  std::string out = argv[1];
  if (!out.empty() && out[0] == '/') out = "Z:" + out;  // a Unix path, as Wine sees it

  std::printf("%s\n", versionLine(moduleOf(WindowsCameraSurfaceNatives::get().nativePaint)).c_str());
  const auto nativePaint = WindowsCameraSurfaceNatives::get().nativePaint;
  fakejni::FakeEnv f;
  JNIEnv* env = f.env();
  jobject component = f.object("com/lullwatch/windows/WindowsNativeCameraSurface");
  JawtTestSetup setup = JawtTest_Surface(env, component, kCanvasWidth, kCanvasHeight, kCanvas);
  JawtTest_Setup(&setup);
  const HDC hdc = JawtTest_Hdc();

  std::printf("framepainter demo: a %d x %d test card painted through framepainter.dll by Wine's GDI\n", kCardWidth,
              kCardHeight);
  bool exact = true;
  for (int code : {2, 1}) {
    const int top = kMargin + (code == 2 ? 0 : kMargin + kLabel + 2 * kCardHeight);
    const int cardTop = top + kLabel;
    const int ownX = kMargin, twiceX = 2 * kMargin + kCardWidth;
    const std::vector<jbyte> bytes = cardBytes(code);
    jbyteArray array = f.byteArray(bytes);
    nativePaint(env, component, 0, array, kCardWidth, kCardHeight, code, ownX, cardTop, kCardWidth, kCardHeight);
    nativePaint(env, component, 0, array, kCardWidth, kCardHeight, code, twiceX, cardTop, 2 * kCardWidth,
                2 * kCardHeight);
    label(hdc, ownX, top, code == 2 ? "code 2" : "code 1");
    label(hdc, twiceX, top, "the same, twice the size");

    // Read back: the card exactly at its own size; every card pixel as a
    // 2 x 2 block at twice it.
    const DWORD* pixels = JawtTest_Pixels();
    int wrong = 0;
    for (int y = 0; y < kCardHeight; ++y) {
      for (int x = 0; x < kCardWidth; ++x) {
        const DWORD want = cardColour(x, y);
        wrong += (pixels[(cardTop + y) * kCanvasWidth + ownX + x] & 0xFFFFFF) != want;
        for (int dy = 0; dy < 2; ++dy)
          for (int dx = 0; dx < 2; ++dx)
            wrong += (pixels[(cardTop + 2 * y + dy) * kCanvasWidth + twiceX + 2 * x + dx] & 0xFFFFFF) != want;
      }
    }
    exact = exact && wrong == 0;
    std::printf("  code %d (%s, rows of %d bytes): at (%d, %d) own size, at (%d, %d) twice it; %s\n", code,
                code == 2 ? "blue, green, red, a byte ignored" : "blue, green, red",
                hostStride(code, kCardWidth), ownX, cardTop, twiceX, cardTop,
                wrong == 0 ? "read back exactly" : (std::to_string(wrong) + " pixels differ from the card").c_str());
  }
  std::vector<DWORD> picture(JawtTest_Pixels(), JawtTest_Pixels() + kCanvasWidth * kCanvasHeight);
  if (!writePng(out, picture.data(), kCanvasWidth, kCanvasHeight)) {
    std::fprintf(stderr, "cannot write %s\n", argv[1]);
    return 1;
  }
  std::printf("  what GDI painted (%d x %d): %s\n", kCanvasWidth, kCanvasHeight, argv[1]);
  return exact ? 0 : 1;
}
