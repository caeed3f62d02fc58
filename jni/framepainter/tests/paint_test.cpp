// framepainter.dll under Wine. Its one native runs against the test jawt.dll,
// whose drawing surface is a memory DC over a DIB section, and Wine's real
// GDI: what GDI painted is read back from the DIB section. Every JAWT, JNI
// and GDI call lands, in order, in one record (the fake JNIEnv's calls and
// the DLL's GDI imports are routed into the test jawt's record).
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdint>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <jawt.h>

#include "fake_jni.h"
#include "framepainter_natives.h"
#include "gdi_recorder.h"
#include "host_frame.h"
#include "test_jawt.h"

using fakejni::FakeEnv;

namespace {

using Calls = std::vector<std::string>;

constexpr DWORD kBackground = 0x808080;
constexpr DWORD kPureBlue = 0x0000FF;

const Calls kPainted = {"JAWT_GetAWT",           "GetDrawingSurface", "Lock",
                        "GetDrawingSurfaceInfo", "GetArrayLength",    "GetByteArrayElements",
                        "SetStretchBltMode COLORONCOLOR", "StretchDIBits", "ReleaseByteArrayElements",
                        "FreeDrawingSurfaceInfo", "Unlock",           "FreeDrawingSurface"};

DWORD rgb(int r, int g, int b) { return DWORD(r) << 16 | DWORD(g) << 8 | DWORD(b); }

// Every pixel of a test frame has its own colour: red tells the column, green
// the row. Pixel (0, 0) is pure blue, its bytes 255, 0, 0.
DWORD frameColour(int x, int y) { return x == 0 && y == 0 ? kPureBlue : rgb(10 + 20 * x, 10 + 20 * y, 60); }

// The column and row a painted colour came from; (-1, -1) for none.
std::pair<int, int> sourceOf(DWORD colour, int width, int height) {
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (frameColour(x, y) == colour) return {x, y};
  return {-1, -1};
}

// The test frame, rows `stride` bytes apart. The filler and fourth bytes
// hold values that would show if GDI read them as colour.
std::vector<jbyte> frameBytes(jint code, int width, int height, int stride) {
  return hostFrame(code, width, height, stride, jbyte(0xA5), frameColour,
                   [](int x, int y) { return 0x37 * (x + 2 * y + 1); });
}

class Painter : public ::testing::Test {
 protected:
  FakeEnv f;
  JNIEnv* env = f.env();
  jobject component = f.object("com/lullwatch/windows/WindowsNativeCameraSurface");
  int width_ = 0, height_ = 0;

  static void SetUpTestSuite() {
    static const int redirected = recordGdiCalls(moduleOf(WindowsCameraSurfaceNatives::get().nativePaint));
    ASSERT_EQ(2, redirected) << "SetStretchBltMode and StretchDIBits among the DLL's imports";
  }

  void SetUp() override {
    f.onCall = [](const std::string& call) { JawtTest_Record(call.c_str()); };
  }

  JawtTestSetup setup(int width, int height) {
    JawtTestSetup s = JawtTest_Surface(env, component, width, height, kBackground);
    s.stretchMode = HALFTONE;
    return s;
  }
  void surface(const JawtTestSetup& s) {
    width_ = s.width;
    height_ = s.height;
    f.calls.clear();
    f.releaseModes.clear();
    JawtTest_Setup(&s);
  }
  void surface(int width, int height) { surface(setup(width, height)); }

  void paint(jbyteArray pixels, jint frameWidth, jint frameHeight, jint code, jint x, jint y, jint w, jint h) {
    WindowsCameraSurfaceNatives::get().nativePaint(env, component, 0, pixels, frameWidth, frameHeight, code, x, y, w, h);
  }

  // The record without the JNI calls of exceptions' checks and of the test
  // jawt's raising (what is called with one pending is in f.violations).
  Calls calls() const {
    static const std::set<std::string> kLeftOut = {"ExceptionCheck", "FindClass", "ThrowNew"};
    Calls out;
    for (int i = 0; i < JawtTest_CallCount(); ++i)
      if (!kLeftOut.count(JawtTest_Call(i))) out.push_back(JawtTest_Call(i));
    return out;
  }
  // The colour GDI left at (x, y); the DIB section's fourth byte is not part of it.
  DWORD pixel(int x, int y) const { return JawtTest_Pixels()[y * width_ + x] & 0xFFFFFF; }
  bool inside(int x, int y, int left, int top, int w, int h) const {
    return x >= left && x < left + w && y >= top && y < top + h;
  }
  // Pixels outside the rectangle that are not the background, as text.
  std::string paintedOutside(int left, int top, int w, int h) const {
    std::string out;
    for (int y = 0; y < height_; ++y)
      for (int x = 0; x < width_; ++x)
        if (!inside(x, y, left, top, w, h) && pixel(x, y) != kBackground)
          out += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    return out;
  }
  bool untouched() const { return paintedOutside(0, 0, 0, 0).empty(); }
  int stretchMode() const { return GetStretchBltMode(JawtTest_Hdc()); }

  // What must hold after every call, painted or not.
  void expectAllGivenBack() {
    EXPECT_TRUE(JawtTest_AllGivenBack());
    EXPECT_EQ(0, f.outstandingElements());
    EXPECT_TRUE(f.violations.empty()) << "JNI called with an exception pending: " << f.violations.front();
  }
};

// Rows lie stride bytes apart, filler and fourth bytes ignored; the array's
// first row on top and the first pixel of a row on the left; a pixel 255, 0, 0
// is pure blue.
TEST_F(Painter, ReadsEachLayoutFirstRowOnTopFirstPixelOnTheLeft) {
  struct Case {
    jint code, width, height, stride;
  } cases[] = {
      {1, 5, 3, 16},  // 15 bytes of pixels, 1 filler byte
      {1, 4, 3, 12},  // no filler
      {1, 1, 2, 4}, {1, 2, 2, 8}, {1, 3, 2, 12}, {1, 7, 2, 24},
      {2, 5, 3, 20}, {2, 1, 2, 4}, {2, 3, 4, 12},
  };
  // One-row frames are in the next test but one: Wine's GDI paints nothing
  // for a one-row source with a negative extent.
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + ", " + std::to_string(c.width) + " x " + std::to_string(c.height));
    surface(c.width + 2, c.height + 2);
    const std::vector<jbyte> bytes = frameBytes(c.code, c.width, c.height, c.stride);
    jbyteArray array = f.byteArray(bytes);
    paint(array, c.width, c.height, c.code, 1, 1, c.width, c.height);

    EXPECT_EQ(kPainted, calls());
    EXPECT_EQ(kPureBlue, pixel(1, 1)) << "bytes 255, 0, 0 at the top left";
    std::string wrong;
    for (int y = 0; y < c.height; ++y)
      for (int x = 0; x < c.width; ++x)
        if (pixel(1 + x, 1 + y) != frameColour(x, y)) wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ")";
    EXPECT_EQ("", wrong) << "frame pixels painted with another colour";
    EXPECT_EQ("", paintedOutside(1, 1, c.width, c.height));
    EXPECT_EQ(COLORONCOLOR, stretchMode());
    EXPECT_EQ(std::vector<jint>{JNI_ABORT}, f.releaseModes);
    EXPECT_EQ(bytes, f.bytes(array)) << "nothing written back";
    expectAllGivenBack();
  }
}

// The 2 x 2 example of framepainter.md, byte for byte: red and green on
// top, blue and (10, 20, 30) below. Filler and fourth bytes (kX) never show.
TEST_F(Painter, PaintsThePagesTwoByTwoExample) {
  const jbyte kFF = jbyte(255), kX = jbyte(0xA5);
  const struct Case {
    jint code;
    std::vector<jbyte> bytes;
  } cases[] = {
      {1, {0, 0, kFF, 0, kFF, 0, kX, kX, kFF, 0, 0, 30, 20, 10, kX, kX}},
      {2, {0, 0, kFF, kX, 0, kFF, 0, kX, kFF, 0, 0, kX, 30, 20, 10, kX}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code));
    surface(4, 4);
    paint(f.byteArray(c.bytes), 2, 2, c.code, 1, 1, 2, 2);
    EXPECT_EQ(rgb(255, 0, 0), pixel(1, 1));
    EXPECT_EQ(rgb(0, 255, 0), pixel(2, 1));
    EXPECT_EQ(rgb(0, 0, 255), pixel(1, 2));
    EXPECT_EQ(rgb(10, 20, 30), pixel(2, 2));
    EXPECT_EQ("", paintedOutside(1, 1, 2, 2));
    expectAllGivenBack();
  }
}

// The whole frame is stretched into the rectangle: twice the size gives 2 x 2
// blocks; a smaller rectangle drops rows and columns (COLORONCOLOR: every
// painted pixel is one frame pixel, never a blend), in order.
TEST_F(Painter, ScalesTheWholeFrameIntoTheRectangle) {
  struct Case {
    jint code, frameWidth, frameHeight, x, y, w, h;
  } cases[] = {
      {2, 3, 2, 1, 1, 6, 4}, {1, 5, 3, 0, 2, 10, 6},                           // twice the size
      {2, 6, 4, 1, 1, 3, 2}, {1, 5, 5, 0, 0, 2, 3}, {2, 8, 8, 2, 1, 5, 3},  // smaller
      {1, 3, 3, 1, 0, 6, 2},                                                // wider, lower
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + ", " + std::to_string(c.frameWidth) + " x " +
                 std::to_string(c.frameHeight) + " into " + std::to_string(c.w) + " x " + std::to_string(c.h));
    surface(c.x + c.w + 2, c.y + c.h + 2);
    paint(f.byteArray(frameBytes(c.code, c.frameWidth, c.frameHeight, hostStride(c.code, c.frameWidth))),
          c.frameWidth, c.frameHeight, c.code, c.x, c.y, c.w, c.h);
    EXPECT_EQ(kPainted, calls());
    EXPECT_EQ("", paintedOutside(c.x, c.y, c.w, c.h));
    EXPECT_EQ(COLORONCOLOR, stretchMode());

    // Which frame column each painted column shows, and which row each row.
    std::vector<int> columnSource(std::size_t(c.w), -2), rowSource(std::size_t(c.h), -2);
    std::string wrong;
    for (int y = 0; y < c.h; ++y) {
      for (int x = 0; x < c.w; ++x) {
        const auto [sx, sy] = sourceOf(pixel(c.x + x, c.y + y), c.frameWidth, c.frameHeight);
        if (sx < 0) wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ") is no frame pixel";
        if (columnSource[std::size_t(x)] == -2) columnSource[std::size_t(x)] = sx;
        if (rowSource[std::size_t(y)] == -2) rowSource[std::size_t(y)] = sy;
        if (columnSource[std::size_t(x)] != sx || rowSource[std::size_t(y)] != sy)
          wrong += " (" + std::to_string(x) + "," + std::to_string(y) + ") breaks its row or column";
      }
    }
    EXPECT_EQ("", wrong);
    if (c.w == 2 * c.frameWidth && c.h == 2 * c.frameHeight) {
      for (int x = 0; x < c.w; ++x) EXPECT_EQ(x / 2, columnSource[std::size_t(x)]) << "column " << x;
      for (int y = 0; y < c.h; ++y) EXPECT_EQ(y / 2, rowSource[std::size_t(y)]) << "row " << y;
    }
    // Columns and rows keep their order: left to right, first row on top.
    for (std::size_t i = 1; i < columnSource.size(); ++i) EXPECT_LE(columnSource[i - 1], columnSource[i]);
    for (std::size_t i = 1; i < rowSource.size(); ++i) EXPECT_LE(rowSource[i - 1], rowSource[i]);
    const std::set<int> columns(columnSource.begin(), columnSource.end()), rows(rowSource.begin(), rowSource.end());
    if (c.w < c.frameWidth) {
      EXPECT_EQ(std::size_t(c.w), columns.size()) << "columns dropped, each kept column shown once";
    }
    if (c.h < c.frameHeight) {
      EXPECT_EQ(std::size_t(c.h), rows.size()) << "rows dropped, each kept row shown once";
    }
    expectAllGivenBack();
  }
}

// What GDI is handed: the surface's DC, the rectangle unchanged, the flipped
// source (0, frame height, frame width, -frame height), the array's bytes, a
// BITMAPINFO that is zero but for the Data model's fields, DIB_RGB_COLORS and
// SRCCOPY. The same call for a one-row frame, which Wine 8's GDI does not
// paint (StretchDIBits gives 0 for a one-row source of negative extent; rows
// 2 and more come out right, as the other tests show).
TEST_F(Painter, HandsGdiTheFlippedSourceAndAFreshBitmapDescription) {
  struct Case {
    jint code, frameWidth, frameHeight, x, y, w, h;
  } cases[] = {{1, 5, 3, 2, 1, 7, 4}, {2, 4, 2, 0, 0, 8, 4}, {1, 7, 1, 1, 1, 7, 1}, {2, 1, 1, 0, 0, 2, 2},
               {2, 2, 3, 1, 5, 4, -3}};
  for (const Case& c : cases) {
    SCOPED_TRACE("code " + std::to_string(c.code) + " into " + std::to_string(c.w) + " x " + std::to_string(c.h));
    surface(12, 8);
    const std::vector<jbyte> bytes = frameBytes(c.code, c.frameWidth, c.frameHeight, hostStride(c.code, c.frameWidth));
    paint(f.byteArray(bytes), c.frameWidth, c.frameHeight, c.code, c.x, c.y, c.w, c.h);
    ASSERT_EQ(kPainted, calls());

    const StretchDIBitsCall& call = lastStretchDIBits();
    EXPECT_EQ(JawtTest_Hdc(), call.hdc);
    EXPECT_EQ((std::vector<int>{c.x, c.y, c.w, c.h, 0, c.frameHeight, c.frameWidth, -c.frameHeight}),
              (std::vector<int>{call.xDest, call.yDest, call.destWidth, call.destHeight, call.xSrc, call.ySrc,
                                call.srcWidth, call.srcHeight}));
    EXPECT_EQ(UINT(DIB_RGB_COLORS), call.usage);
    EXPECT_EQ(DWORD(SRCCOPY), call.rop);
    std::vector<std::uint8_t> description(sizeof(BITMAPINFO), 0);
    auto put = [&](std::size_t at, std::uint32_t value, int size) {
      for (int i = 0; i < size; ++i) description[at + std::size_t(i)] = std::uint8_t(value >> (8 * i));
    };
    put(0, 40, 4);                                   // biSize
    put(4, std::uint32_t(c.frameWidth), 4);          // biWidth
    put(8, std::uint32_t(c.frameHeight), 4);         // biHeight, positive: bottom-up
    put(12, 1, 2);                                   // biPlanes
    put(14, std::uint32_t(16 + 8 * c.code), 2);      // biBitCount
    EXPECT_EQ(description, call.description);
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), call.bytes) << "GDI reads the array's bytes";
    expectAllGivenBack();
  }
  // The last case's negative destination height went to GDI unchanged, and
  // GDI mirrored the picture: the frame's first row now lies below its last.
  int firstRowAt = -1, lastRowAt = -1;
  for (int y = 0; y < height_; ++y) {
    const int row = sourceOf(pixel(1, y), 2, 3).second;
    if (row == 0) firstRowAt = y;
    if (row == 2) lastRowAt = y;
  }
  EXPECT_GE(lastRowAt, 0);
  EXPECT_GT(firstRowAt, lastRowAt);
}

// The paths through JAWT, and the pixel array missing or its elements refused:
// only what was obtained is given back, in reverse order; nothing is drawn
// unless a frame is painted.
TEST_F(Painter, GivesBackOnlyWhatItObtained) {
  const Calls noFrame = {"JAWT_GetAWT",           "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo",
                         "FreeDrawingSurfaceInfo", "Unlock",           "FreeDrawingSurface"};
  const Calls noInfo = {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo", "Unlock",
                        "FreeDrawingSurface"};
  const Calls lockFailed = {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "FreeDrawingSurface"};
  const Calls noElements = {"JAWT_GetAWT",           "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo",
                            "GetArrayLength",        "GetByteArrayElements", "FreeDrawingSurfaceInfo",
                            "Unlock",                "FreeDrawingSurface"};
  enum Change { kNone, kGetAwtFails, kNoSurface, kLockError, kLockErrorAndChanges, kLockChanges, kNoInfo };
  struct Case {
    const char* what;
    Change change;
    bool nullArray, elementsRefused;
    Calls expected;
    const char* pending;
  } cases[] = {
      {"a frame is painted", kNone, false, false, kPainted, ""},
      {"Lock reports clip, bounds and surface changes", kLockChanges, false, false, kPainted, ""},
      {"null pixel array", kNone, true, false, noFrame, ""},
      {"JAWT_GetAWT fails", kGetAwtFails, false, false, {"JAWT_GetAWT"}, ""},
      {"no drawing surface", kNoSurface, false, false, {"JAWT_GetAWT", "GetDrawingSurface"}, ""},
      {"Lock reports JAWT_LOCK_ERROR", kLockError, false, false, lockFailed, ""},
      {"Lock reports an error and changes", kLockErrorAndChanges, false, false, lockFailed, ""},
      {"no drawing-surface information", kNoInfo, false, false, noInfo, ""},
      {"no information, null pixel array", kNoInfo, true, false, noInfo, ""},
      {"GetByteArrayElements gives no elements", kNone, false, true, noElements, "java/lang/OutOfMemoryError"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JawtTestSetup s = setup(6, 5);
    s.getAwtFails = c.change == kGetAwtFails;
    s.noSurface = c.change == kNoSurface;
    s.noInfo = c.change == kNoInfo;
    s.lockResult = c.change == kLockError             ? JAWT_LOCK_ERROR
                   : c.change == kLockErrorAndChanges ? JAWT_LOCK_ERROR | JAWT_LOCK_CLIP_CHANGED
                   : c.change == kLockChanges ? JAWT_LOCK_CLIP_CHANGED | JAWT_LOCK_BOUNDS_CHANGED | JAWT_LOCK_SURFACE_CHANGED
                                              : 0;
    surface(s);
    f.clear();
    f.failGetElements = c.elementsRefused;
    jbyteArray array = c.nullArray ? nullptr : f.byteArray(frameBytes(2, 3, 2, 12));
    paint(array, 3, 2, 2, 0, 0, 6, 4);

    EXPECT_EQ(c.expected, calls());
    const bool painted = c.expected == kPainted;
    EXPECT_EQ(!painted, untouched());
    EXPECT_EQ(painted ? COLORONCOLOR : HALFTONE, stretchMode()) << "no GDI call unless painted";
    EXPECT_EQ(c.pending, f.pendingClass()) << "the exception reaches the caller";
    expectAllGivenBack();
  }
}

// A Java exception that a JAWT step leaves pending, the step otherwise done
// as usual: the paint stops there, what was obtained is given back in order,
// no JNI function is called with the exception pending (no array length, no
// elements), nothing is drawn, and the exception reaches the caller. Raised
// while giving back, it comes after the paint and the rest is still given back.
TEST_F(Painter, StopsAtAnExceptionAJawtStepLeavesPending) {
  // Each step that obtains, and the call that gives back what it obtained.
  const Calls steps = {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo"};
  const Calls giveBacks = {"", "FreeDrawingSurface", "Unlock", "FreeDrawingSurfaceInfo"};
  struct Case {
    const char* step;
    Calls expected;
  };
  std::vector<Case> cases;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    Calls expected(steps.begin(), steps.begin() + std::ptrdiff_t(i) + 1);
    for (std::size_t j = i; j > 0; --j) expected.push_back(giveBacks[j]);
    cases.push_back({steps[i].c_str(), expected});
  }
  for (const char* step : {"FreeDrawingSurfaceInfo", "Unlock", "FreeDrawingSurface"}) cases.push_back({step, kPainted});

  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("raised in ") + c.step);
    JawtTestSetup s = setup(6, 5);
    s.raiseIn = c.step;
    surface(s);
    f.clear();
    paint(f.byteArray(frameBytes(2, 3, 2, 12)), 3, 2, 2, 0, 0, 6, 4);

    EXPECT_EQ(c.expected, calls());
    EXPECT_EQ(c.expected != kPainted, untouched());
    EXPECT_EQ("java/lang/IllegalStateException", f.pendingClass()) << "the exception reaches the caller";
    expectAllGivenBack();
  }
}

// A destination GDI cannot take paints nothing, like a frame that cannot be
// painted: the surface is taken and given back, the array is not asked for.
// That is an extent of INT_MIN (no negation) or a far edge, x + width or
// y + height, beyond the int range (one such, below, never returns from
// Wine's StretchDIBits). Every other rectangle, the largest, the mirrored
// and those at the very edge of the range, goes to GDI unchanged.
TEST_F(Painter, PaintsNothingOnADestinationGdiCannotTake) {
  const Calls notPainted = {"JAWT_GetAWT",           "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo",
                            "FreeDrawingSurfaceInfo", "Unlock",           "FreeDrawingSurface"};
  const struct Case {
    jint x, y, w, h;
    bool painted;
  } cases[] = {
      {1, 1, INT_MIN, 4, false},
      {1, 1, 6, INT_MIN, false},
      {1, 1, INT_MIN, INT_MIN, false},
      {8, 8, INT_MIN + 1, INT_MAX, false},  // y + height wraps: Wine's GDI spins
      {1, 1, INT_MAX, 4, false},
      {-2, 1, INT_MIN + 1, 4, false},
      {1, -2, 6, INT_MIN + 1, false},
      {INT_MAX, INT_MIN, 1, 1, false},
      {1, 1, INT_MIN + 1, 4, true},
      {1, 1, 6, INT_MIN + 1, true},
      {0, 0, INT_MAX, INT_MAX, true},
      {INT_MAX - 6, INT_MIN, 6, INT_MAX, true},
      {1, 1, 1 << 30, 4, true},
      {8, 8, -(1 << 30), -(1 << 30), true},
      {1, 1, 200000, -200000, true},
      {1, 1, -200000, 200000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("at " + std::to_string(c.x) + ", " + std::to_string(c.y) + ": " + std::to_string(c.w) + " x " +
                 std::to_string(c.h));
    surface(8, 8);
    paint(f.byteArray(frameBytes(2, 3, 2, 12)), 3, 2, 2, c.x, c.y, c.w, c.h);
    EXPECT_EQ(c.painted ? kPainted : notPainted, calls());
    if (c.painted) {
      const StretchDIBitsCall& call = lastStretchDIBits();
      EXPECT_EQ((std::vector<int>{c.x, c.y, c.w, c.h}),
                (std::vector<int>{call.xDest, call.yDest, call.destWidth, call.destHeight}));
    } else {
      EXPECT_TRUE(untouched());
      EXPECT_EQ(HALFTONE, stretchMode());
    }
    EXPECT_EQ("", f.pendingClass());
    expectAllGivenBack();
  }
}

// nativePaint with each int argument (frame sizes, code, x, y, width,
// height) drawn from the int limits and a few ordinary values, in a fixed
// random sequence, and arrays that fit, fall short or are null: the process
// lives, everything obtained is given back, nothing is thrown, and GDI is
// reached, with the rectangle unchanged, exactly when the array holds a
// camera frame and the destination is one GDI can take.
TEST_F(Painter, LivesThroughTheIntLimitsInEveryArgument) {
  constexpr int kExecutions = 100000;
  const jint kLimits[] = {INT_MIN, INT_MIN + 1, -(1 << 30), -200000, -2, -1, 0,
                          1,       2,           3,          200000,  1 << 30, INT_MAX - 1, INT_MAX};
  std::mt19937 random(20);
  auto draw = [&](jint low, jint high) {
    if (random() % 2) return kLimits[random() % (sizeof kLimits / sizeof kLimits[0])];
    return jint(low + jint(random() % std::uint32_t(high - low + 1)));
  };
  int painted = 0;
  std::vector<std::string> wrong;
  for (int i = 0; i < kExecutions && wrong.size() < 10; ++i) {
    const jint frameWidth = draw(1, 6), frameHeight = draw(1, 6), code = draw(1, 2);
    const jint x = draw(-4, 8), y = draw(-4, 8), w = draw(-10, 10), h = draw(-10, 10);
    const bool frame = (code == 1 || code == 2) && frameWidth > 0 && frameHeight > 0;
    // Bytes the frame takes; beyond any array's length for the limits.
    long long needed = frame ? LLONG_MAX : -1;
    if (frame && frameWidth < 65536 && frameHeight < 65536)
      needed = hostStride(code, frameWidth) * (long long)frameHeight;
    jsize length = jsize(random() % 64);
    if (needed >= 0 && needed <= 4096 && random() % 4) length = jsize(needed - (random() % 3 == 0 ? 1 : 0));
    const bool nullArray = random() % 32 == 0;
    surface(8, 8);
    f.calls.clear();
    paint(nullArray ? nullptr : f.byteArray(length, jbyte(0x5A)), frameWidth, frameHeight, code, x, y, w, h);

    const Calls made = calls();
    const bool drew = std::find(made.begin(), made.end(), "StretchDIBits") != made.end();
    const bool destination = w != INT_MIN && h != INT_MIN && (long long)x + w <= INT_MAX &&
                             (long long)x + w >= INT_MIN && (long long)y + h <= INT_MAX && (long long)y + h >= INT_MIN;
    const bool shouldDraw = !nullArray && frame && length >= needed && destination;
    const StretchDIBitsCall& call = lastStretchDIBits();
    std::string what;
    if (drew != shouldDraw) what += drew ? " drew" : " did not draw";
    if (drew && (call.xDest != x || call.yDest != y || call.destWidth != w || call.destHeight != h))
      what += " changed the rectangle";
    if (!JawtTest_AllGivenBack() || f.outstandingElements() != 0) what += " kept something";
    if (!f.violations.empty() || f.pending()) what += " called JNI with an exception pending or threw";
    if (!what.empty())
      wrong.push_back("paint " + std::to_string(i) + " (" + std::to_string(frameWidth) + " x " +
                      std::to_string(frameHeight) + ", code " + std::to_string(code) + ", length " +
                      std::to_string(length) + ", " + std::to_string(x) + ", " + std::to_string(y) + ", " +
                      std::to_string(w) + " x " + std::to_string(h) + "):" + what);
    painted += drew;
  }
  EXPECT_EQ(std::vector<std::string>{}, wrong);
  EXPECT_GT(painted, kExecutions / 20) << "too few paints reached GDI to tell";
  std::printf("%d executions, %d of them painted\n", kExecutions, painted);
}

// Whatever the host passes, GDI never reads from memory that is not the
// frame: other codes, sizes that are not positive, a stride or stride x height
// beyond what 32 or even 64 bits hold, and arrays shorter than stride x frame
// height are not drawn. The surface is still taken and given back; the
// array's length (from JNI) is asked for only once code and sizes are a
// frame's, and its elements never.
TEST_F(Painter, NeverDrawsFromMemoryThatIsNotTheFrame) {
  struct Case {
    const char* what;
    jint code, width, height;
    jsize length;
    bool lengthAsked;
  } cases[] = {
      {"code 0 (16 bits per pixel)", 0, 4, 2, 64, false},
      {"code -1 (8 bits: a colour table the description lacks)", -1, 4, 2, 64, false},
      {"code 3", 3, 2, 2, 64, false},
      {"largest code", INT_MAX, 1, 1, 64, false},
      {"smallest code", INT_MIN, 1, 1, 64, false},
      {"width 0", 2, 0, 2, 64, false},
      {"height 0", 1, 2, 0, 64, false},
      {"negative width", 1, -1, 2, 64, false},
      {"negative height", 2, 2, -3, 64, false},
      {"smallest width", 2, INT_MIN, 1, 64, false},
      {"stride 2^32, 0 in 32 bits", 2, 0x40000000, 1, 64, true},
      {"stride 2^31, negative in 32 bits", 2, 0x20000000, 1, 64, true},
      {"row bits wrap to 8 in 32 bits", 1, 0x0AAAAAAB, 1, 64, true},
      {"stride x height 2^32, 0 in 32 bits", 2, 1, 0x40000000, 64, true},
      {"stride x height beyond 64 bits", 2, INT_MAX, INT_MAX, 64, true},
      {"code 1, 5 x 3, short of the last row's filler byte", 1, 5, 3, 47, true},
      {"code 2, 4 x 4, one byte short", 2, 4, 4, 63, true},
      {"code 2, 2 x 2, a row short", 2, 2, 2, 8, true},
      {"empty array", 1, 1, 1, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    surface(8, 8);
    jbyteArray array = f.byteArray(c.length, jbyte(0x55));
    paint(array, c.width, c.height, c.code, 0, 0, 8, 8);

    Calls expected = {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo"};
    if (c.lengthAsked) expected.push_back("GetArrayLength");
    expected.insert(expected.end(), {"FreeDrawingSurfaceInfo", "Unlock", "FreeDrawingSurface"});
    EXPECT_EQ(expected, calls());
    EXPECT_TRUE(untouched());
    EXPECT_EQ(HALFTONE, stretchMode());
    EXPECT_EQ("", f.pendingClass());
    expectAllGivenBack();
  }
}

}  // namespace
