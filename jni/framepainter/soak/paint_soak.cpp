// A long run of framepainter's nativePaint under Wine: 10,000 paints after a
// warm-up through the built framepainter.dll, the test jawt.dll (its surface a
// memory DC on Wine's real GDI) and the testing library's fake JNIEnv. The paints mix
// pixel-format codes (the camera's 1 and 2 and others), frame sizes (zero and
// negative among them), arrays that fit, are longer, a byte short, empty or
// null, destination rectangles of either sign, and the surroundings failing
// at each step: no JAWT, no surface, a lock error, no surface information, no
// array elements, a Java exception left pending by a JAWT call. Every call
// the painter makes lands in the test jawt's record (JAWT, JNI and its GDI
// imports), which is walked paint by paint: each surface, lock, information
// and array obtained must be given back exactly once, in reverse order, and
// GDI used only while all are held. The
// process's memory, handles and GDI objects (under Wine, counted in its GDI
// handle table) are read after the warm-up and as the run goes on. The
// verdict fails on anything kept, given back twice or misused, on a painted
// frame its array cannot hold, and on growth beyond the margins.
//   framepainter-soak [PAINTS]
#include <windows.h>

#include <jawt.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "framepainter_natives.h"
#include "gdi_recorder.h"
#include "process_figures.h"
#include "test_jawt.h"

using fakejni::FakeEnv;

namespace {

constexpr int kWarmupPaints = 500;
constexpr int kReadings = 5;
// A fresh JNIEnv for every so many paints: the fake keeps its arrays until it
// goes, and its own growth is not the painter's.
constexpr int kPaintsPerEnv = 100;
constexpr int kSurfaceWidth = 128, kSurfaceHeight = 96;
// Over 10,000 paints a leak of 105 bytes a paint goes beyond this.
constexpr SIZE_T kMemoryMargin = 1 << 20;
constexpr DWORD kHandleMargin = 4;

// One paint: the painter's arguments and how the surroundings answer.
struct Paint {
  bool getAwtFails = false, noSurface = false, lockError = false, noInfo = false, noElements = false;
  const char* raiseIn = nullptr;  // the JAWT call that leaves an exception pending
  jint lockResult = 0;
  bool nullArray = false;
  jint code = 2, frameWidth = 1, frameHeight = 1, x = 0, y = 0, width = 1, height = 1;
  long long needed = 0;  // stride x frame height for codes 1 and 2
  jsize length = 0;
};

// The JAWT calls of a paint: those that obtain, before the paint, then those
// that give back. Raised by one of the first, the exception leaves nothing to
// draw.
const char* const kJawtCalls[] = {"JAWT_GetAWT",           "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo",
                                  "FreeDrawingSurfaceInfo", "Unlock",           "FreeDrawingSurface"};
constexpr int kJawtCallCount = int(sizeof kJawtCalls / sizeof kJawtCalls[0]), kObtainingCalls = 4;
bool raisedBeforeThePaint(const Paint& p) {
  return std::find(kJawtCalls, kJawtCalls + kObtainingCalls, p.raiseIn) != kJawtCalls + kObtainingCalls;
}

Paint plan(std::uint32_t& random) {
  Paint p;
  switch (next(random) % 20) {
    case 0: p.getAwtFails = true; break;
    case 1: p.noSurface = true; break;
    case 2: p.lockError = true; break;
    case 3: p.noInfo = true; break;
    case 4: p.noElements = true; break;
    case 5: p.nullArray = true; break;
    case 6: p.raiseIn = kJawtCalls[next(random) % kJawtCallCount]; break;
    default: break;
  }
  // Flags other than JAWT_LOCK_ERROR leave the surface locked.
  static const jint kLocked[] = {0, JAWT_LOCK_CLIP_CHANGED, JAWT_LOCK_BOUNDS_CHANGED, JAWT_LOCK_SURFACE_CHANGED};
  p.lockResult = p.lockError ? JAWT_LOCK_ERROR : kLocked[next(random) % 4];

  static const jint kOtherCodes[] = {0, -1, 3, 4, INT_MIN, INT_MAX};
  const std::uint32_t c = next(random) % 16;
  p.code = c < 10 ? jint(1 + c % 2) : kOtherCodes[c - 10];
  p.frameWidth = jint(1 + next(random) % 48);
  p.frameHeight = jint(1 + next(random) % 36);
  if (next(random) % 25 == 0) p.frameWidth = -p.frameWidth + 1;  // zero or negative
  if (next(random) % 25 == 0) p.frameHeight = -p.frameHeight + 1;

  const int bytesPerPixel = p.code == 1 ? 3 : 4;
  const long long stride = (p.frameWidth > 0 ? (p.frameWidth * bytesPerPixel + 3LL) / 4 * 4 : 0);
  p.needed = stride * (p.frameHeight > 0 ? p.frameHeight : 0);
  switch (next(random) % 8) {
    case 5: p.length = jsize(p.needed + 1 + next(random) % 40); break;
    case 6: p.length = jsize(p.needed > 0 ? p.needed - 1 : 0); break;
    case 7: p.length = 0; break;
    default: p.length = jsize(p.needed); break;
  }
  if (p.length == 0 && next(random) % 2) p.length = jsize(1 + next(random) % 64);

  p.x = jint(next(random) % 180) - 40;
  p.y = jint(next(random) % 180) - 40;
  p.width = jint(next(random) % 460) - 200;
  p.height = jint(next(random) % 460) - 200;
  return p;
}

enum Kind { kSurface, kLock, kInfo, kArray, kKinds };
const char* const kKindName[kKinds] = {"surfaces", "locks", "informations", "array elements"};

struct Tally {
  long long paints = 0, painted = 0, paintedBeyondArray = 0, validNotPainted = 0;
  long long obtained[kKinds] = {}, givenBack[kKinds] = {}, givenBackUnheld[kKinds] = {}, kept[kKinds] = {};
  long long misuse = 0, wrongModes = 0, jniViolations = 0, unexpectedExceptions = 0, elementsOutstanding = 0;
  std::vector<std::string> firstMisuse;

  void misused(const std::string& what) {
    ++misuse;
    if (firstMisuse.size() < 8) firstMisuse.push_back(what);
  }
};

// Walks the record of one paint. What is held is known from the record and
// from how the surroundings were told to answer.
void check(const Paint& p, Tally& t) {
  int held[kKinds] = {};
  bool drew = false;
  for (int i = 0; i < JawtTest_CallCount(); ++i) {
    const std::string line = JawtTest_Call(i);
    if (line.find(": ") != std::string::npos) t.misused(line);
    const std::string name = line.substr(0, line.find_first_of(" :"));
    auto obtain = [&](Kind k, bool given) {
      if (!given) return;
      ++held[k];
      ++t.obtained[k];
    };
    auto giveBack = [&](Kind k) {
      if (held[k] == 0) {
        ++t.givenBackUnheld[k];
        t.misused(line + " with nothing held");
        return;
      }
      --held[k];
      ++t.givenBack[k];
    };
    if (name == "JAWT_GetAWT" || name == "GetArrayLength" || name == "ExceptionCheck" || name == "FindClass" ||
        name == "ThrowNew") {
      continue;
    } else if (name == "GetDrawingSurface") {
      obtain(kSurface, !p.noSurface);
    } else if (name == "Lock") {
      if (!held[kSurface]) t.misused("Lock without a surface");
      obtain(kLock, !p.lockError);
    } else if (name == "GetDrawingSurfaceInfo") {
      if (!held[kLock]) t.misused("GetDrawingSurfaceInfo unlocked");
      obtain(kInfo, !p.noInfo);
    } else if (name == "GetByteArrayElements") {
      if (!held[kInfo]) t.misused("GetByteArrayElements outside the surface's lock");
      obtain(kArray, !p.noElements);
    } else if (name == "ReleaseByteArrayElements") {
      giveBack(kArray);
    } else if (name == "SetStretchBltMode" || name == "StretchDIBits") {
      if (!held[kInfo] || !held[kArray]) t.misused(name + " without the surface's information and the array's elements");
      drew = drew || name == "StretchDIBits";
    } else if (name == "FreeDrawingSurfaceInfo") {
      if (held[kArray]) t.misused("FreeDrawingSurfaceInfo before ReleaseByteArrayElements");
      giveBack(kInfo);
    } else if (name == "Unlock") {
      if (held[kInfo]) t.misused("Unlock before FreeDrawingSurfaceInfo");
      giveBack(kLock);
    } else if (name == "FreeDrawingSurface") {
      if (held[kLock]) t.misused("FreeDrawingSurface before Unlock");
      giveBack(kSurface);
    } else {
      t.misused("unknown call " + line);
    }
  }
  for (int k = 0; k < kKinds; ++k) t.kept[k] += held[k];

  ++t.paints;
  t.painted += drew;
  const bool cameraFrame = (p.code == 1 || p.code == 2) && p.frameWidth > 0 && p.frameHeight > 0;
  if (drew && (!cameraFrame || p.length < p.needed)) ++t.paintedBeyondArray;
  const bool everythingAvailable = !p.getAwtFails && !p.noSurface && !p.lockError && !p.noInfo && !p.noElements &&
                                   !p.nullArray && !raisedBeforeThePaint(p);
  if (drew && raisedBeforeThePaint(p)) t.misused(std::string("painted after ") + p.raiseIn + " raised");
  if (everythingAvailable && cameraFrame && p.length >= p.needed && !drew) ++t.validNotPainted;
}

void paintOnce(FakeEnv& f, jobject component, const Paint& p, Tally& t) {
  JawtTestSetup s = JawtTest_Surface(f.env(), component, kSurfaceWidth, kSurfaceHeight, 0x808080);
  s.stretchMode = HALFTONE;
  s.getAwtFails = p.getAwtFails;
  s.noSurface = p.noSurface;
  s.lockResult = p.lockResult;
  s.noInfo = p.noInfo;
  s.raiseIn = p.raiseIn;
  JawtTest_Setup(&s);
  f.calls.clear();
  f.releaseModes.clear();
  f.failGetElements = p.noElements;

  const int outstandingBefore = f.outstandingElements();
  const jbyteArray pixels = p.nullArray ? nullptr : f.byteArray(p.length, jbyte(0x5A));
  WindowsCameraSurfaceNatives::get().nativePaint(f.env(), component, 0, pixels, p.frameWidth, p.frameHeight, p.code,
                                                 p.x, p.y, p.width, p.height);

  check(p, t);
  for (jint mode : f.releaseModes) t.wrongModes += mode != JNI_ABORT;
  t.jniViolations += (long long)f.violations.size();
  f.violations.clear();
  if (f.pending()) {
    // The OutOfMemoryError of elements that could not be had, or JAWT's
    // exception, reaches the caller; anything else is the painter's doing.
    const std::string raised = f.pendingClass();
    if (!(p.noElements && raised == "java/lang/OutOfMemoryError") &&
        !(p.raiseIn && raised == "java/lang/IllegalStateException"))
      ++t.unexpectedExceptions;
    f.clear();
  }
  t.elementsOutstanding += f.outstandingElements() != outstandingBefore;
}

// `count` paints, a fresh JNIEnv every kPaintsPerEnv of them.
void paints(int count, std::uint32_t& random, Tally& t, Progress& progress) {
  while (count > 0) {
    FakeEnv f;
    f.onCall = [](const std::string& call) { JawtTest_Record(call.c_str()); };
    const jobject component = f.object("com/lullwatch/windows/WindowsNativeCameraSurface");
    for (int i = 0; i < kPaintsPerEnv && count > 0; ++i, --count) {
      paintOnce(f, component, plan(random), t);
      progress.step();
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  const int total = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (total < kReadings) {
    std::fprintf(stderr, "usage: framepainter-soak [PAINTS], at least %d\n", kReadings);
    return 2;
  }
  if (recordGdiCalls(moduleOf(WindowsCameraSurfaceNatives::get().nativePaint)) != 2) {
    std::fprintf(stderr, "framepainter.dll does not import SetStretchBltMode and StretchDIBits\n");
    return 2;
  }

  std::uint32_t random = 0x9E3779B9;
  Tally t;
  Progress progress("framepainter soak");
  progress.phase("paints (warm-up included)", kWarmupPaints + total / kReadings * kReadings);
  paints(kWarmupPaints, random, t, progress);
  Readings readings;
  readings.take("after warm-up");
  for (int r = 1; r <= kReadings; ++r) {
    paints(total / kReadings, random, t, progress);
    readings.take("after " + grouped((long long)total / kReadings * r) + " paints");
  }

  std::printf("framepainter soak under Wine: %s paints through framepainter.dll and the test jawt.dll after %s of"
              " warm-up\n",
              grouped((long long)total / kReadings * kReadings).c_str(), grouped(kWarmupPaints).c_str());
  readings.print();
  std::printf("  paints %s, of which StretchDIBits reached %s\n", grouped(t.paints).c_str(),
              grouped(t.painted).c_str());
  std::printf("  %-15s %10s %12s %14s %10s\n", "", "obtained", "given back", "given back", "kept");
  std::printf("  %-15s %10s %12s %14s %10s\n", "", "", "", "when not held", "");
  bool balanced = true;
  for (int k = 0; k < kKinds; ++k) {
    std::printf("  %-15s %10s %12s %14s %10s\n", kKindName[k], grouped(t.obtained[k]).c_str(),
                grouped(t.givenBack[k]).c_str(), grouped(t.givenBackUnheld[k]).c_str(), grouped(t.kept[k]).c_str());
    balanced = balanced && t.obtained[k] > 0 && t.obtained[k] == t.givenBack[k] && t.givenBackUnheld[k] == 0 &&
               t.kept[k] == 0;
  }
  std::printf("  releases not JNI_ABORT %s; paints leaving elements outstanding in the JNIEnv %s; JNI calls with an"
              " exception pending %s; exceptions the painter raised %s\n",
              grouped(t.wrongModes).c_str(), grouped(t.elementsOutstanding).c_str(),
              grouped(t.jniViolations).c_str(), grouped(t.unexpectedExceptions).c_str());
  std::printf("  misuse (out of order, unheld, broken JAWT rules) %s; frames painted that their array cannot hold"
              " %s; camera frames not painted with everything available %s\n",
              grouped(t.misuse).c_str(), grouped(t.paintedBeyondArray).c_str(), grouped(t.validNotPainted).c_str());
  for (const std::string& m : t.firstMisuse) std::printf("    %s\n", m.c_str());
  std::string why;
  const bool flat = readings.flat(kMemoryMargin, kMemoryMargin, kHandleMargin, why);
  std::printf("  margins: memory %s KiB, handles and GDI objects %lu\n", grouped(kMemoryMargin / 1024).c_str(),
              kHandleMargin);

  const bool clean = balanced && t.wrongModes == 0 && t.elementsOutstanding == 0 && t.jniViolations == 0 &&
                     t.unexpectedExceptions == 0 && t.misuse == 0 && t.paintedBeyondArray == 0 &&
                     t.validNotPainted == 0;
  std::printf("  verdict: %s", flat && clean ? "PASS" : "FAIL");
  if (!flat) std::printf(" (%s)", why.c_str());
  if (!clean) std::printf(" (something not given back exactly once, misused or painted wrongly)");
  std::printf("\n");
  return flat && clean ? 0 : 1;
}
