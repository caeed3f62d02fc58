// libframelayer's two natives through its Linux build: the fake JNIEnv, the
// fake libjawt and the macOS framework fakes. Each input is a short
// run of paints and hides on one component, with frame sizes, pixel codes,
// array lengths and destinations, failures of JAWT, of the array's
// elements, of the copy, of the native-method scope and of the main-thread
// work, and the thread each call is made on, all taken from the input. The
// calls are made from a thread other than the main one, which serves the
// hand-over (with public API: GNUstep's main thread, in AWT's mode alone),
// or on the main thread itself.
//
// Input, read front to back (bytes past the end read as 0), at most 8 calls:
//   call       one byte: bit 0 hide (else paint); bits 1-3: 4 JAWT_GetAWT
//              fails, 5 no drawing surface, 6 lock error, 7 no info (else
//              none); bit 4 no array elements; bit 5 a null array; bit 6 a
//              null scope token; bit 7 the pixel copy cannot be made
//   exception  one byte: bits 0-3 the step after which an exception is
//              raised (1-8, see kSteps), or 9, the work raises on the main
//              thread as it shows or hides the layer (JavaNativeFoundation
//              leaves that exception to the main thread's loop: with it only
//              for a call made on the main thread), else none; bit 4 a
//              Foundation exception (else a Java one), bit 5 one without a
//              reason; bit 6 the call is made on the main thread; bit 7 the
//              lock reports the clip, bounds and surface changed
//   paint only:
//     sizes    one byte: bit 0 any width, bit 1 any height, bit 2 any code
//     width, height   four bytes little endian when any, else one byte - 2
//     code     four bytes when any, else one byte % 7 - 2
//     length   two bytes (an array of up to 64 KiB - 1)
//     x, y, destination width and height, four bytes each
//
// After each call: every surface, lock, info and the array's elements were
// given back exactly once, and nothing that was not obtained; no JNI call was
// made with an exception pending; the scope was closed; the layer was touched
// on the main thread only (with public API, in AWT's mode); the exception
// pending is the first failure's, as JavaNativeFoundation throws it (the
// OutOfMemoryError of missing elements, the Java exception itself, or a
// RuntimeException in its words), and none when nothing failed; and the
// layer shows what the call should have left. The pending exception is then
// cleared. After the input, nothing the painter made outlives the component.
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

#include <jni.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "framelayer_natives.h"
#include "fuzz_input.h"
#include "jawt_fake.h"
#include "macos_fakes.h"

extern "C" {
// GNUstep and libobjc keep their start-up allocations for the whole process.
const char* __lsan_default_suppressions() { return "leak:libobjc.so\nleak:libgnustep-base.so\n"; }
}

namespace {

using fakejni::FakeEnv;

constexpr int kMaxCalls = 8;

// Where an exception may be raised, as the fakes name the steps. The
// array's JNI calls are left out: a JVM raises nothing there but the
// OutOfMemoryError of missing elements, which has a bit of its own.
const char* const kSteps[] = {"JAWT_GetAWT",  "GetDrawingSurface",      "Lock",   "GetDrawingSurfaceInfo",
                              "main thread",  "FreeDrawingSurfaceInfo", "Unlock", "FreeDrawingSurface"};
// The main-thread work's first touch of a layer it has, in both natives.
const char* const kWorkRaisesAt = "setHidden:";
const std::string kWorkRaised = "failed in setHidden: on the main thread";  // the fakes' reason

int callIndex = 0;

#define CHECK(cond)                                                                                     \
  do {                                                                                                  \
    if (!(cond)) {                                                                                      \
      std::fprintf(stderr, "call %d: %s:%d: check failed: %s\n", callIndex, __FILE__, __LINE__, #cond); \
      std::abort();                                                                                     \
    }                                                                                                   \
  } while (0)


struct Call {
  bool hide;
  int jawtFailure;  // 0 none, 4-7 as in the input
  bool noElements, nullArray, nullToken, failCopy;
  const char* raiseAt;  // null: no exception at a step
  bool foundation, noReason;
  bool workRaises, onMainThread;
  jint otherLockBits;
  jint width, height, code;
  jsize length;
  jint x, y, destWidth, destHeight;
};

Call readCall(FuzzInput& in) {
  Call c = {};
  const uint8_t call = in.byte();
  c.hide = call & 1;
  c.jawtFailure = (call >> 1) & 7;
  c.noElements = call & 0x10;
  c.nullArray = call & 0x20;
  c.nullToken = call & 0x40;
  c.failCopy = call & 0x80;
  const uint8_t exception = in.byte();
  const int step = exception & 15;
  c.raiseAt = step >= 1 && step <= 8 ? kSteps[step - 1] : nullptr;
  c.foundation = exception & 0x10;
  c.noReason = exception & 0x20;
  c.onMainThread = exception & 0x40;
  c.workRaises = step == 9 && (!FRAMELAYER_JNF || c.onMainThread);
  c.otherLockBits =
      (exception & 0x80) ? JAWT_LOCK_CLIP_CHANGED | JAWT_LOCK_BOUNDS_CHANGED | JAWT_LOCK_SURFACE_CHANGED : 0;
  if (c.hide) return c;
  const uint8_t sizes = in.byte();
  c.width = in.size(sizes & 1);
  c.height = in.size(sizes & 2);
  c.code = (sizes & 4) ? in.i32() : jint(in.byte() % 7) - 2;
  c.length = jsize(in.byte() | in.byte() << 8);
  c.x = in.i32();
  c.y = in.i32();
  c.destWidth = in.i32();
  c.destHeight = in.i32();
  return c;
}

// What the component's layer shows, read without being recorded.
struct LayerState {
  CALayer* layer;
  bool hidden;
  id contents;
  CGRect frame;
};

LayerState layerState() {
  CALayer* layer = jawtfake::layer();
  if (layer == nil) return LayerState{nil, false, nil, CGRectMake(0, 0, 0, 0)};
  return LayerState{layer, [layer isHidden] == YES, [layer contents], [layer frame]};
}

bool sameRect(const CGRect& a, const CGRect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}

// The bytes a paint may copy: a frame of code 1 or 2 with positive sizes,
// all of it in the array, its size within the 32-bit int it is reckoned in.
int64_t frameBytes(const Call& c) {
  if (c.nullArray || c.noElements || (c.code != 1 && c.code != 2) || c.width <= 0 || c.height <= 0) return -1;
  const __int128 bytes = __int128(c.width) * c.height * (c.code == 1 ? 3 : 4);
  return bytes <= INT32_MAX && bytes <= c.length ? int64_t(bytes) : -1;
}

class Run {
 public:
  Run() {
    macfake::reset();
    frameworks_.beforeMainThread = [this] { note("main thread"); };
    jawt_ = jawtfake::reset();
    CHECK(jawt_ != nullptr);
    jawt_->afterStep = [this](const std::string& step) { note(step); };
    fake_.onCall = [this](const std::string& call) {
      if (call.find("Array") != std::string::npos) note(call);
    };
  }

  void call(const Call& c) {
    arrange(c);
    const LayerState before = layerState();
    const int runsBefore = frameworks_.mainThreadRuns;
    jbyteArray pixels = nullptr;
    if (!c.hide && !c.nullArray) {
      std::vector<jbyte> bytes(size_t(c.length));
      for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = jbyte(i * 7 + callIndex);
      pixels = fake_.byteArray(bytes);
    }

    const auto callNative = [&] {
      if (c.hide) {
        MacCameraSurfaceNatives::get().macNativeHideCaLayer(fake_.env(), component_);
      } else {
        MacCameraSurfaceNatives::get().macNativePaint(fake_.env(), component_, -1 /* never read */, pixels, c.width,
                                                      c.height, c.code, c.x, c.y, c.destWidth, c.destHeight);
      }
    };
    if (c.onMainThread) {
      const auto* native = &callNative;
      macfake::onVariantMainThreadWaiting(^{
        (*native)();
      });
    } else {
      callNative();
    }

    checkGivenBack();
    const bool workRaised = checkException(c);
    const int runs = frameworks_.mainThreadRuns - runsBefore;
    CHECK(runs == 0 || runs == 1);
    if (c.jawtFailure >= 4 || (c.noElements && ran("GetByteArrayElements"))) CHECK(runs == 0);
    checkLayer(c, before, runs == 1, workRaised, pixels);

    fake_.clear();
    fake_.calls.clear();
    journal_.clear();
    frameworks_.touches.clear();
  }

  // The component goes; with it its surface-layers object and the layer.
  void end() {
    jawtfake::reset();
    CHECK(macfake::liveObjects() == 0);
  }

 private:
  void arrange(const Call& c) {
    jawt_->failGetAWT = c.jawtFailure == 4;
    jawt_->noSurface = c.jawtFailure == 5;
    jawt_->lockResult = c.otherLockBits | (c.jawtFailure == 6 ? JAWT_LOCK_ERROR : 0);
    jawt_->noInfo = c.jawtFailure == 7;
    fake_.failGetElements = c.noElements;
    frameworks_.nullToken = c.nullToken;
    frameworks_.failDataCreate = c.failCopy;
    frameworks_.raiseOnMainThreadAt = c.workRaises ? kWorkRaisesAt : "";
    raiseAt_ = c.raiseAt;
    foundation_ = c.foundation;
    noReason_ = c.noReason;
  }

  void note(const std::string& step) {
    journal_.push_back(step);
    if (raiseAt_ == nullptr || step != raiseAt_) return;
    const std::string reason = "failed in " + step;
    if (foundation_) macfake::raiseFailure(noReason_ ? nullptr : reason.c_str());
    fake_.raise("java/lang/IllegalStateException", reason.c_str());
  }

  bool ran(const std::string& step) const {
    return std::find(journal_.begin(), journal_.end(), step) != journal_.end();
  }

  bool touched(const std::string& what) const {
    return std::any_of(frameworks_.touches.begin(), frameworks_.touches.end(),
                       [&](const macfake::Touch& touch) { return touch.what == what; });
  }

  void checkGivenBack() {
    CHECK(jawt_->surfaces == 0);
    CHECK(jawt_->locks == 0);
    CHECK(jawt_->infos == 0);
    CHECK(jawt_->misuse.empty());
    CHECK(jawt_->target == nullptr || jawt_->target == component_);
    if (!fake_.violations.empty()) std::fprintf(stderr, "JNI call with an exception pending: %s\n", fake_.violations.front().c_str());
    CHECK(fake_.violations.empty());
    CHECK(fake_.outstandingElements() == 0);
    CHECK(fake_.count("GetByteArrayElements") <= 1);
    for (jint mode : fake_.releaseModes) CHECK(mode == JNI_ABORT);
    fake_.releaseModes.clear();
    CHECK(frameworks_.scopesOpened == frameworks_.scopesClosed);
    CHECK(frameworks_.nullTokensClosed == 0);
    for (const macfake::Touch& touch : frameworks_.touches) {
      CHECK(macfake::onVariantMainThread(touch));
      if (!FRAMELAYER_JNF) CHECK(touch.runLoopMode == [macfake::kAWTRunLoopMode UTF8String]);
    }
  }

  // The exception of the call's first failure. The OutOfMemoryError of
  // missing elements ends the paint before anything is handed over, and
  // what the give-backs after it raise changes nothing. Returns whether the
  // main-thread work raised, which leaves the layer as it was.
  bool checkException(const Call& c) {
    const bool workRaised = c.workRaises && touched(kWorkRaisesAt);
    if (c.noElements && ran("GetByteArrayElements")) {
      CHECK(fake_.pendingClass() == "java/lang/OutOfMemoryError");
      CHECK(!fake_.pendingMessage());
    } else if (c.raiseAt != nullptr && ran(c.raiseAt)) {
      const std::string reason = std::string("failed in ") + c.raiseAt;
      if (c.foundation) {
        CHECK(fake_.pendingClass() == "java/lang/RuntimeException");
        CHECK(fake_.pendingMessage() == macfake::runtimeExceptionMessage(c.noReason ? "(null)" : reason));
      } else {
        CHECK(fake_.pendingClass() == "java/lang/IllegalStateException");
        CHECK(fake_.pendingMessage() == reason);
      }
    } else if (workRaised) {
      CHECK(fake_.pendingClass() == "java/lang/RuntimeException");
      CHECK(fake_.pendingMessage() == macfake::runtimeExceptionMessage(kWorkRaised));
    } else {
      CHECK(!fake_.pending());
    }
    return workRaised;
  }

  void checkLayer(const Call& c, const LayerState& before, bool worked, bool workRaised, jbyteArray pixels) {
    const LayerState after = layerState();
    if (!worked || workRaised) {
      // A paint's work may have made the layer it could not show.
      CHECK(after.layer == before.layer || (workRaised && !c.hide && before.layer == nil));
      CHECK(after.hidden == before.hidden);
      CHECK(after.contents == before.contents);
      CHECK(sameRect(after.frame, before.frame));
      return;
    }
    if (c.hide) {
      CHECK(after.layer == before.layer);
      CHECK(after.hidden == (after.layer != nil));
      CHECK(after.contents == before.contents);
      CHECK(sameRect(after.frame, before.frame));
      return;
    }
    CHECK(after.layer != nil);
    CHECK(before.layer == nil || after.layer == before.layer);
    CHECK(!after.hidden);
    const int64_t bytes = frameBytes(c);
    if (bytes < 0) {
      CHECK(after.contents == before.contents);
      CHECK(sameRect(after.frame, before.frame));
      return;
    }
    CHECK(sameRect(after.frame, CGRectMake(c.x, c.y, c.destWidth, c.destHeight)));
    if (c.failCopy) {
      CHECK(after.contents == nil);
      return;
    }
    macfake::ImageInfo image;
    CHECK(macfake::imageInfo(after.contents, &image));
    CHECK(image.width == size_t(c.width) && image.height == size_t(c.height));
    CHECK(image.bitsPerPixel == (c.code == 1 ? 24u : 32u));
    CHECK(image.bytesPerRow == size_t(c.width) * (c.code == 1 ? 3 : 4));
    CHECK(image.bitmapInfo == (c.code == 1 ? 0u : 0x2006u));
    const std::vector<jbyte> array = fake_.bytes(pixels);
    CHECK(image.data.size() == size_t(bytes));
    CHECK(std::equal(image.data.begin(), image.data.end(), reinterpret_cast<const uint8_t*>(array.data())));
  }

  FakeEnv fake_;
  jobject component_ = fake_.object("component");
  jawtfake::Controls* jawt_ = nullptr;
  macfake::Frameworks& frameworks_ = macfake::frameworks();
  std::vector<std::string> journal_;
  const char* raiseAt_ = nullptr;
  bool foundation_ = false;
  bool noReason_ = false;
};

void runInput(const uint8_t* data, size_t size) {
  FuzzInput in(data, size);
  Run run;
  for (callIndex = 0; callIndex < kMaxCalls && !in.done(); ++callIndex) run.call(readCall(in));
  run.end();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  if (FRAMELAYER_JNF) {
    // The fake's own thread plays the main thread: this one is another.
    runInput(data, size);
  } else {
    macfake::serveAwtModeWhile([&] { runInput(data, size); });
  }
  [pool drain];
  return 0;
}
