// The bracket and the JAWT steps: their order, what is given back on every
// way out, and how failures reach the Java caller.
#include "framelayer_fixture.h"

#include <algorithm>

// Sets its flag when it is deallocated.
@interface AutoreleaseProbe : NSObject {
  bool* released_;
}
- (instancetype)initWithFlag:(bool*)released;
@end

@implementation AutoreleaseProbe
- (instancetype)initWithFlag:(bool*)released {
  if ((self = [super init])) released_ = released;
  return self;
}
- (void)dealloc {
  *released_ = true;
  [super dealloc];
}
@end

namespace {

using Steps = std::vector<std::string>;

enum class Native { paint, hide };

class FrameLayerCallTest : public FrameLayerTest {
 protected:
  void call(Native native) {
    if (native == Native::paint) {
      paint(fake.byteArray({1, 2, 3}), 1, 1, 1);
    } else {
      hide();
    }
  }
  static Steps stepsOf(Native native, const Steps& paintSteps) {
    return native == Native::paint ? paintSteps : withoutArraySteps(paintSteps);
  }
  static const char* nameOf(Native native) { return native == Native::paint ? "paint" : "hide"; }
};

TEST_F(FrameLayerCallTest, BothNativesRunTheirStepsInOrderOnTheComponentsSurface) {
  call(Native::paint);
  EXPECT_EQ(journal, kPaintSteps);
  EXPECT_EQ(jawt->version, 0x10007);
  EXPECT_EQ(jawt->target, component);
  EXPECT_EQ(fake.releaseModes, std::vector<jint>{JNI_ABORT});

  journal.clear();
  call(Native::hide);
  EXPECT_EQ(journal, withoutArraySteps(kPaintSteps));
  EXPECT_TRUE([layer() isHidden]);

  EXPECT_FALSE(fake.pending());
  if (FRAMELAYER_JNF) EXPECT_EQ(frameworks.scopesOpened, 2);
}

TEST_F(FrameLayerCallTest, WhatJawtDoesNotGiveIsNotWorkedOnAndWhatItGaveIsGivenBack) {
  struct Case {
    const char* name;
    std::function<void(jawtfake::Controls&)> arrange;
    Steps paintSteps;
  };
  const Case cases[] = {
      {"JAWT_GetAWT fails", [](auto& c) { c.failGetAWT = true; }, {"JAWT_GetAWT"}},
      {"no drawing surface", [](auto& c) { c.noSurface = true; }, {"JAWT_GetAWT", "GetDrawingSurface"}},
      {"lock error", [](auto& c) { c.lockResult = JAWT_LOCK_ERROR | JAWT_LOCK_CLIP_CHANGED; },
       {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "FreeDrawingSurface"}},
      {"no drawing-surface info", [](auto& c) { c.noInfo = true; },
       {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo", "Unlock", "FreeDrawingSurface"}},
      {"a lock with other bits set",
       [](auto& c) { c.lockResult = JAWT_LOCK_CLIP_CHANGED | JAWT_LOCK_BOUNDS_CHANGED | JAWT_LOCK_SURFACE_CHANGED; },
       kPaintSteps},
  };
  for (const Case& c : cases) {
    for (Native native : {Native::paint, Native::hide}) {
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(native));
      resetJawt();
      c.arrange(*jawt);
      const int runs = frameworks.mainThreadRuns;
      call(native);
      EXPECT_EQ(journal, stepsOf(native, c.paintSteps));
      const bool worked = c.paintSteps == kPaintSteps;
      EXPECT_EQ(frameworks.mainThreadRuns, runs + (worked ? 1 : 0));
      EXPECT_EQ(layer() != nil, worked && native == Native::paint);
      EXPECT_FALSE(fake.pending());
    }
  }
}

// A Java exception pending after a step: no later step runs, what was
// obtained is given back in the normal order, and the caller sees the
// exception.
TEST_F(FrameLayerCallTest, AJavaExceptionAfterAnyStepEndsTheCallAndReachesTheCaller) {
  struct Case {
    const char* step;
    Steps paintSteps;
  };
  const Case cases[] = {
      {"JAWT_GetAWT", {"JAWT_GetAWT"}},
      {"GetDrawingSurface", {"JAWT_GetAWT", "GetDrawingSurface", "FreeDrawingSurface"}},
      {"Lock", {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "Unlock", "FreeDrawingSurface"}},
      {"GetDrawingSurfaceInfo",
       {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo", "FreeDrawingSurfaceInfo", "Unlock",
        "FreeDrawingSurface"}},
      // No check until the work is done: the array's steps run to their end.
      {"GetByteArrayElements", kPaintSteps},
      {"ReleaseByteArrayElements", kPaintSteps},
      {"FreeDrawingSurfaceInfo", kPaintSteps},
      {"Unlock", kPaintSteps},
      {"FreeDrawingSurface", kPaintSteps},
  };
  for (const Case& c : cases) {
    for (Native native : {Native::paint, Native::hide}) {
      const Steps expected = stepsOf(native, c.paintSteps);
      if (native == Native::hide && withoutArraySteps({c.step}).empty()) continue;
      SCOPED_TRACE(std::string(c.step) + ", " + nameOf(native));
      resetJawt();
      failAt(c.step, false);
      call(native);
      EXPECT_EQ(journal, expected);
      EXPECT_EQ(fake.pendingClass(), "java/lang/IllegalStateException");
      fake.clear();
    }
  }

  SCOPED_TRACE("JAWT_GetAWT fails with an exception pending");
  resetJawt();
  jawt->failGetAWT = true;
  failAt("JAWT_GetAWT", false);
  call(Native::paint);
  EXPECT_EQ(fake.pendingClass(), "java/lang/IllegalStateException");
}

// A Foundation exception raised in a step, on the calling thread: the steps
// after it do not run, what was obtained is given back in the normal order,
// the caller sees a Java exception, and the method returns.
TEST_F(FrameLayerCallTest, AFoundationExceptionReachesTheCallerAsAJavaException) {
  struct Case {
    const char* step;
    Steps paintSteps;
    bool worked;  // the main-thread work ran
  };
  const Case cases[] = {
      {"JAWT_GetAWT", {"JAWT_GetAWT"}, false},
      {"GetDrawingSurface", {"JAWT_GetAWT", "GetDrawingSurface"}, false},
      {"Lock", {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "FreeDrawingSurface"}, false},
      {"GetDrawingSurfaceInfo",
       {"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo", "Unlock", "FreeDrawingSurface"}, false},
      // Raised as the work is handed over, with the array's elements held.
      {"main thread", kPaintSteps, false},
      {"FreeDrawingSurfaceInfo", kPaintSteps, true},
      {"Unlock", kPaintSteps, true},
      {"FreeDrawingSurface", kPaintSteps, true},
  };
  for (const Case& c : cases) {
    for (Native native : {Native::paint, Native::hide}) {
      SCOPED_TRACE(std::string(c.step) + ", " + nameOf(native));
      resetJawt();
      failAt(c.step, true);
      const int runs = frameworks.mainThreadRuns;
      call(native);
      EXPECT_EQ(journal, stepsOf(native, c.paintSteps));
      EXPECT_EQ(fake.pendingClass(), "java/lang/RuntimeException");
      EXPECT_EQ(fake.pendingMessage(), macfake::runtimeExceptionMessage(std::string("failed in ") + c.step));
      EXPECT_EQ(frameworks.scopesClosed, frameworks.scopesOpened);
      EXPECT_EQ(frameworks.mainThreadRuns, runs + (c.worked ? 1 : 0));
      EXPECT_EQ(layer() != nil, c.worked && native == Native::paint);
      fake.clear();
    }
  }
}

// Both variants throw what JavaNativeFoundation throws: the Java exception
// itself, or for any other a RuntimeException in its words, whatever the
// reason holds, and also when the native is called on the main thread.
TEST_F(FrameLayerCallTest, EachFailureReachesTheCallerAsJavaNativeFoundationThrowsIt) {
  jthrowable raised = nullptr;
  const auto raiseAtLock = [](const char* reason) {
    return [reason](const std::string& step) {
      if (step == "Lock") macfake::raiseFailure(reason);
    };
  };
  static const char kOdd[] = "50% of %@ gr\xc3\xbcn";
  struct Case {
    const char* name;
    std::function<void(const std::string&)> onStep;
    bool missingElements, raiseInTheWork, onMainThread;
    std::string className;
    std::optional<std::string> message;
  };
  const Case cases[] = {
      {"a Java exception",
       [&](const std::string& step) {
         if (step != "Lock") return;
         fake.raise("java/lang/IllegalStateException", "locked out");
         raised = fake.pendingHandle();
       },
       false, false, false, "java/lang/IllegalStateException", "locked out"},
      {"missing elements", nullptr, true, false, false, "java/lang/OutOfMemoryError", std::nullopt},
      {"a reason with format characters and UTF-8", raiseAtLock(kOdd), false,
       false, false, "java/lang/RuntimeException", macfake::runtimeExceptionMessage(kOdd)},
      {"no reason", raiseAtLock(nullptr), false, false, false, "java/lang/RuntimeException",
       macfake::runtimeExceptionMessage("(null)")},
      {"raised on the calling thread, the main thread", raiseAtLock("failed in Lock"), false, false, true,
       "java/lang/RuntimeException", macfake::runtimeExceptionMessage("failed in Lock")},
      // Through JavaNativeFoundation the work runs at once there, so what
      // it raises reaches the bracket as on the calling thread.
      {"raised by the work, called on the main thread", nullptr, false, true, true, "java/lang/RuntimeException",
       macfake::runtimeExceptionMessage("failed in setHidden: on the main thread")},
  };
  for (const Case& c : cases) {
    for (Native native : {Native::paint, Native::hide}) {
      if (c.missingElements && native == Native::hide) continue;
      SCOPED_TRACE(std::string(c.name) + ", " + nameOf(native));
      resetJawt();
      raised = nullptr;
      onStep = c.onStep;
      fake.failGetElements = c.missingElements;
      if (c.raiseInTheWork) {
        call(Native::paint);  // a layer, for a hide to set hidden
        frameworks.raiseOnMainThreadAt = "setHidden:";
      }
      if (c.onMainThread) {
        macfake::onVariantMainThreadWaiting(^{
          call(native);
        });
      } else {
        call(native);
      }
      EXPECT_EQ(fake.pendingClass(), c.className);
      EXPECT_EQ(fake.pendingMessage(), c.message);
      if (raised != nullptr) EXPECT_EQ(fake.pendingHandle(), raised);
      fake.clear();
      fake.failGetElements = false;
      frameworks.raiseOnMainThreadAt.clear();
    }
  }
}

// Failures one after another: a give-back that fails while an earlier
// failure unwinds the body, also while the OutOfMemoryError of missing
// elements does. The rest is still given back, neither JNI nor JAWT is
// called with an exception pending, and the caller sees the first failure,
// whichever kinds they are.
TEST_F(FrameLayerCallTest, TheFirstFailureIsTheOneTheCallerSees) {
  struct Failure {
    const char* step;
    const char* javaClass;  // null: a Foundation exception
  };
  struct Case {
    std::vector<Failure> failures;
    bool missingElements;
    std::string className, message;
  };
  const char* const kState = "java/lang/IllegalStateException";
  const char* const kArgument = "java/lang/IllegalArgumentException";
  const Case cases[] = {
      {{{"Lock", kState}, {"Unlock", kArgument}}, false, kState, "from Lock"},
      {{{"GetDrawingSurfaceInfo", kState}, {"FreeDrawingSurfaceInfo", nullptr}, {"FreeDrawingSurface", kArgument}},
       false, kState, "from GetDrawingSurfaceInfo"},
      {{{"main thread", nullptr}, {"ReleaseByteArrayElements", kState}, {"Unlock", kArgument}}, false,
       "java/lang/RuntimeException", macfake::runtimeExceptionMessage("from main thread")},
      {{{"Lock", nullptr}, {"FreeDrawingSurface", kState}}, false, "java/lang/RuntimeException",
       macfake::runtimeExceptionMessage("from Lock")},
      {{{"FreeDrawingSurfaceInfo", nullptr}, {"Unlock", kState}}, true, "java/lang/OutOfMemoryError", ""},
      {{{"FreeDrawingSurfaceInfo", kState}, {"FreeDrawingSurface", nullptr}}, true, "java/lang/OutOfMemoryError", ""},
  };
  for (const Case& c : cases) {
    for (Native native : {Native::paint, Native::hide}) {
      if (c.missingElements && native == Native::hide) continue;
      SCOPED_TRACE(std::string(c.missingElements ? "missing elements, then " : "first ") + "at " +
                   c.failures[0].step + ", " + nameOf(native));
      resetJawt();
      fake.failGetElements = c.missingElements;
      onStep = [&](const std::string& step) {
        for (const Failure& failure : c.failures) {
          if (step != failure.step) continue;
          const std::string message = "from " + step;
          if (failure.javaClass == nullptr) macfake::raiseFailure(message.c_str());
          fake.raise(failure.javaClass, message.c_str());
        }
      };
      call(native);
      EXPECT_EQ(fake.pendingClass(), c.className);
      EXPECT_EQ(fake.pendingMessage().value_or(""), c.message);
      EXPECT_EQ(frameworks.scopesClosed, frameworks.scopesOpened);
      fake.clear();
    }
  }
  fake.failGetElements = false;
}

// Without the array's elements a paint ends with the JVM's OutOfMemoryError
// and hands nothing to the main thread: no layer is made, and one that is
// hidden stays hidden with its contents and frame. What JAWT gave goes back.
TEST_F(FrameLayerCallTest, WithoutTheArraysElementsAPaintLeavesTheLayerAsItWas) {
  const Steps kSteps = {"JAWT_GetAWT",    "GetDrawingSurface",      "Lock",   "GetDrawingSurfaceInfo",
                        "GetArrayLength", "GetByteArrayElements",   "FreeDrawingSurfaceInfo", "Unlock",
                        "FreeDrawingSurface"};  // nothing handed over, no elements to give back
  const auto paintWithoutElements = [&] {
    journal.clear();
    const int runs = frameworks.mainThreadRuns;
    const size_t touches = frameworks.touches.size();
    fake.failGetElements = true;
    paint(fake.byteArray({4, 5, 6}), 1, 1, 1, CGRectMake(1, 2, 3, 4));
    fake.failGetElements = false;
    EXPECT_EQ(journal, kSteps);
    EXPECT_EQ(frameworks.mainThreadRuns, runs);
    EXPECT_EQ(frameworks.touches.size(), touches);
    EXPECT_EQ(fake.pendingClass(), "java/lang/OutOfMemoryError");
    fake.clear();
  };
  {
    SCOPED_TRACE("no layer yet");
    paintWithoutElements();
    EXPECT_EQ(layer(), nil);
  }
  SCOPED_TRACE("a hidden layer");
  paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
  hide();
  id image = [layer() contents];
  paintWithoutElements();
  EXPECT_TRUE([layer() isHidden]);
  EXPECT_EQ([layer() contents], image);
  EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));
}

TEST_F(FrameLayerCallTest, ANullScopeTokenIsNotClosed) {
  if (!FRAMELAYER_JNF) GTEST_SKIP() << "only JavaNativeFoundation hands out scope tokens";
  frameworks.nullToken = true;
  call(Native::paint);
  EXPECT_NE(layer(), nil);
  failAt("Lock", true);
  call(Native::hide);
  EXPECT_EQ(fake.pendingClass(), "java/lang/RuntimeException");
  fake.clear();
  EXPECT_EQ(frameworks.scopesOpened, 0);
  EXPECT_EQ(frameworks.nullTokensClosed, 0);
}

// An object autoreleased during a call, on the calling thread, is gone when
// the call returns, however it ends: each call drains a pool of its own.
TEST_F(FrameLayerCallTest, EachCallDrainsItsOwnAutoreleasePool) {
  for (const char* raiseAt : {"", "Lock"}) {
    for (Native native : {Native::paint, Native::hide}) {
      SCOPED_TRACE(std::string(nameOf(native)) + (*raiseAt ? ", raising at " : "") + raiseAt);
      bool released = false;
      onStep = [&](const std::string& step) {
        if (step == "GetDrawingSurface") [[[AutoreleaseProbe alloc] initWithFlag:&released] autorelease];
        if (step == raiseAt) macfake::raiseFailure(("failed in " + step).c_str());
      };
      call(native);
      EXPECT_TRUE(released);
      fake.clear();
    }
  }
}

}  // namespace
