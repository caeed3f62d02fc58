// Per-frame cost of framepainter's nativePaint under Wine: a 640 x 480 frame,
// code 2 and code 1, stretched into a 1280 x 960 memory DC (the test jawt's
// surface), against SetStretchBltMode and StretchDIBits called directly on the
// same frame, description and DC, in one run. Rounds of all paths alternate
// and each figure is the median round, so drift in the machine's speed
// touches every path alike. The ratio direct / nativePaint is the share of a
// painted frame's time that GDI's own work takes: 1 would be no overhead.
//
// How the JVM hands out the array's elements is the JVM's affair, and it
// costs differently, so nativePaint runs with three JNIEnvs of this file's
// own (the painter calls ExceptionCheck, GetArrayLength, GetByteArrayElements
// and ReleaseByteArrayElements, nothing else; no exception is ever pending):
//   pinned       the array's own storage: the painter's own overhead alone;
//   reused copy  a copy into one block kept from frame to frame;
//   fresh copy   a copy into a block allocated for the call and freed by
//                JNI_ABORT, as HotSpot does. Under Wine, allocating, first
//                touching and freeing a block of this size (0.9 and 1.2 MB)
//                costs milliseconds on every call, whoever makes it: the same
//                holds for StretchDIBits called directly on such a block.
//   framepainter-bench [ROUNDS [FRAMES_PER_ROUND]]
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "framepainter_natives.h"
#include "host_frame.h"
#include "test_jawt.h"

namespace {

constexpr int kWidth = 640, kHeight = 480, kDestWidth = 1280, kDestHeight = 960;

enum class Elements { kPinned, kReusedCopy, kFreshCopy };

// A JNIEnv over one Java byte[] held in a vector (the jbyteArray points at it).
struct BenchEnv {
  JNIEnv env;  // first member: a JNIEnv* is also a BenchEnv*
  JNINativeInterface_ table;
  Elements elements = Elements::kPinned;
  std::vector<jbyte> reused;

  static BenchEnv& of(JNIEnv* env) { return *reinterpret_cast<BenchEnv*>(env); }
  static std::vector<jbyte>& array(jarray handle) { return *reinterpret_cast<std::vector<jbyte>*>(handle); }

  static jboolean JNICALL exceptionCheck(JNIEnv*) { return JNI_FALSE; }
  static jsize JNICALL getArrayLength(JNIEnv*, jarray handle) { return jsize(array(handle).size()); }
  static jbyte* JNICALL getByteArrayElements(JNIEnv* env, jbyteArray handle, jboolean* isCopy) {
    BenchEnv& self = of(env);
    std::vector<jbyte>& a = array(handle);
    if (isCopy) *isCopy = self.elements == Elements::kPinned ? JNI_FALSE : JNI_TRUE;
    switch (self.elements) {
      case Elements::kPinned:
        return a.data();
      case Elements::kReusedCopy:
        std::memcpy(self.reused.data(), a.data(), a.size());
        return self.reused.data();
      case Elements::kFreshCopy:
        break;
    }
    auto* copy = static_cast<jbyte*>(std::malloc(a.size()));
    if (copy) std::memcpy(copy, a.data(), a.size());
    return copy;
  }
  static void JNICALL releaseByteArrayElements(JNIEnv* env, jbyteArray, jbyte* elements, jint) {
    if (of(env).elements == Elements::kFreshCopy) std::free(elements);
  }

  BenchEnv() {
    std::memset(&table, 0, sizeof table);
    table.ExceptionCheck = exceptionCheck;
    table.GetArrayLength = getArrayLength;
    table.GetByteArrayElements = getByteArrayElements;
    table.ReleaseByteArrayElements = releaseByteArrayElements;
    env.functions = &table;
  }
};

double now() {
  static const double frequency = [] {
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    return double(f.QuadPart);
  }();
  LARGE_INTEGER t;
  QueryPerformanceCounter(&t);
  return double(t.QuadPart) / frequency;
}

double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// A camera-like picture: smooth gradients and some texture.
std::vector<jbyte> frame(int code) {
  const auto colour = [](int x, int y) {
    return std::uint32_t((x ^ y) & 0x3F) * 3 << 16 | std::uint32_t(y * 255 / kHeight) << 8 |
           std::uint32_t(x * 255 / kWidth);
  };
  return hostFrame(code, kWidth, kHeight, hostStride(code, kWidth), jbyte(0), colour, [](int, int) { return 0; });
}

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::atoi(argv[1]) : 15;
  const int framesPerRound = argc > 2 ? std::atoi(argv[2]) : 20;
  if (rounds < 1 || framesPerRound < 1) {
    std::fprintf(stderr, "usage: framepainter-bench [ROUNDS [FRAMES_PER_ROUND]]\n");
    return 2;
  }
  const auto nativePaint = WindowsCameraSurfaceNatives::get().nativePaint;
  BenchEnv bench;
  JNIEnv* env = &bench.env;
  int componentObject = 0;  // JAWT only passes the component on
  const jobject component = reinterpret_cast<jobject>(&componentObject);
  JawtTestSetup setup = JawtTest_Surface(env, component, kDestWidth, kDestHeight);
  setup.quiet = JNI_TRUE;
  JawtTest_Setup(&setup);
  const HDC hdc = JawtTest_Hdc();

  std::printf("framepainter: nativePaint of a %d x %d frame into a %d x %d memory DC under Wine, against\n", kWidth,
              kHeight, kDestWidth, kDestHeight);
  std::printf("StretchDIBits called directly; median of %d rounds of %d frames, the paths alternating\n", rounds,
              framesPerRound);
  std::printf("The rows through nativePaint differ in how the JVM hands out the array's elements, its choice:\n"
              "  elements pinned         the array's own storage: the painter's own cost over GDI's\n"
              "  elements a reused copy  a copy into one block kept from frame to frame\n"
              "  elements a fresh copy   a copy into a block allocated and freed for each call, as HotSpot\n"
              "                          does; under Wine allocating and first touching a block of this\n"
              "                          size costs far more than the paint, whoever does it\n\n");
  std::printf("%-4s  %-36s  %9s  %9s  %s\n", "code", "path", "ms/frame", "frames/s", "direct / path");

  constexpr double kGoal = 0.95;
  struct Verdict {
    int code;
    double ratio;
  };
  std::vector<Verdict> verdicts;
  for (int code : {2, 1}) {
    std::vector<jbyte> bytes = frame(code);
    bench.reused.assign(bytes.size(), 0);
    const auto array = reinterpret_cast<jbyteArray>(&bytes);
    BITMAPINFO description = {};
    description.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    description.bmiHeader.biWidth = kWidth;
    description.bmiHeader.biHeight = kHeight;
    description.bmiHeader.biPlanes = 1;
    description.bmiHeader.biBitCount = WORD(16 + 8 * code);
    description.bmiHeader.biCompression = BI_RGB;

    auto direct = [&] {
      SetStretchBltMode(hdc, COLORONCOLOR);
      StretchDIBits(hdc, 0, 0, kDestWidth, kDestHeight, 0, kHeight, kWidth, -kHeight, bytes.data(), &description,
                    DIB_RGB_COLORS, SRCCOPY);
    };
    auto painter = [&] {
      nativePaint(env, component, 0, array, kWidth, kHeight, code, 0, 0, kDestWidth, kDestHeight);
    };
    struct Path {
      const char* name;
      Elements elements;
      bool throughPainter;
      std::vector<double> times;
    } paths[] = {{"StretchDIBits directly", Elements::kPinned, false, {}},
                 {"nativePaint, elements pinned", Elements::kPinned, true, {}},
                 {"nativePaint, elements a reused copy", Elements::kReusedCopy, true, {}},
                 {"nativePaint, elements a fresh copy", Elements::kFreshCopy, true, {}}};
    auto timeRound = [&](Path& path) {
      bench.elements = path.elements;
      const double start = now();
      for (int i = 0; i < framesPerRound; ++i) path.throughPainter ? painter() : direct();
      GdiFlush();
      return (now() - start) / framesPerRound;
    };

    for (Path& path : paths) timeRound(path), timeRound(path);  // warm-up
    for (int r = 0; r < rounds; ++r)
      for (Path& path : paths) path.times.push_back(timeRound(path));
    const double directTime = median(paths[0].times);
    for (Path& path : paths) {
      const double t = median(path.times);
      std::printf("%-4d  %-36s  %9.3f  %9.1f", code, path.name, t * 1e3, 1 / t);
      if (path.throughPainter) std::printf("  %.3f", directTime / t);
      std::printf("\n");
      if (path.elements == Elements::kPinned && path.throughPainter) verdicts.push_back({code, directTime / t});
    }
    std::printf("\n");
  }
  // The copies' figures are the JVM's way of handing out the elements; the
  // goal is the painter's own cost.
  std::printf("goal: direct / nativePaint of %.2f or more, elements pinned (the painter's own cost):\n", kGoal);
  for (const Verdict& v : verdicts)
    std::printf("  code %d: %.3f, %s\n", v.code, v.ratio, v.ratio >= kGoal ? "met" : "NOT met");
  return 0;
}
