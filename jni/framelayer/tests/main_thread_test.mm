// The hand-over to the AppKit main thread with public Foundation and AppKit
// API, on GNUstep's real main thread, which runs its run loop in AWT's
// private mode alone (appkit_main.mm).
#include "framelayer_fixture.h"

namespace {

// Every touch of the layer happened on the main thread, within AWT's mode.
void expectTouchedInAwtMode(const std::vector<macfake::Touch>& touches) {
  ASSERT_FALSE(touches.empty());
  for (const macfake::Touch& touch : touches) {
    EXPECT_TRUE(touch.onAppKitMainThread) << touch.what;
    EXPECT_EQ(touch.runLoopMode, [macfake::kAWTRunLoopMode UTF8String]) << touch.what;
  }
}

TEST_F(FrameLayerTest, AWaitingPaintIsServedWhileTheMainThreadRunsOnlyAwtsMode) {
  ASSERT_FALSE([NSThread isMainThread]);
  paint(fake.byteArray({10, 20, 30, 40, 50, 60}), 2, 1, 1, CGRectMake(10, 20, 320, 240));
  EXPECT_EQ(journal, kPaintSteps);
  expectTouchedInAwtMode(frameworks.touches);
  ASSERT_NE(layer(), nil);
  EXPECT_EQ([layer() frame], CGRectMake(10, 20, 320, 240));
  macfake::Rgba colour;
  ASSERT_TRUE(macfake::pixel([layer() contents], 1, 0, &colour));
  EXPECT_EQ(colour, (macfake::Rgba{40, 50, 60, 255}));
}

// Called on the main thread, as from an AppKit callback, the work runs at
// once: the main thread does not wait for itself.
TEST_F(FrameLayerTest, OnTheMainThreadTheWorkRunsAtOnce) {
  __block bool returned = false;
  macfake::onAppKitMainThreadWaiting(^{
    paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
    hide();
    returned = true;
  });
  ASSERT_TRUE(returned);
  EXPECT_EQ(journal, (std::vector<std::string>{"JAWT_GetAWT", "GetDrawingSurface", "Lock", "GetDrawingSurfaceInfo",
                                               "GetArrayLength", "GetByteArrayElements", "main thread",
                                               "ReleaseByteArrayElements", "FreeDrawingSurfaceInfo", "Unlock",
                                               "FreeDrawingSurface", "JAWT_GetAWT", "GetDrawingSurface", "Lock",
                                               "GetDrawingSurfaceInfo", "main thread", "FreeDrawingSurfaceInfo",
                                               "Unlock", "FreeDrawingSurface"}));
  expectTouchedInAwtMode(frameworks.touches);
  EXPECT_EQ(frameworks.mainThreadRuns, 2);
  ASSERT_NE(layer(), nil);
  EXPECT_TRUE([layer() isHidden]);
  EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));
}

// A Foundation exception raised by the work on the main thread, which
// JavaNativeFoundation leaves there: here the calling thread gives back the
// elements, the info, the lock and the surface, the caller sees the
// RuntimeException that one raised on the calling thread gives, and the
// main thread goes on serving.
TEST_F(FrameLayerTest, AnExceptionOnTheMainThreadReachesTheCallerWithNothingLeftHeld) {
  paint(fake.byteArray({1, 2, 3}), 1, 1, 1, CGRectMake(5, 6, 7, 8));
  for (bool painting : {true, false}) {
    SCOPED_TRACE(painting ? "paint" : "hide");
    journal.clear();
    frameworks.raiseOnMainThreadAt = "setHidden:";
    if (painting) {
      paint(fake.byteArray({4, 5, 6}), 1, 1, 1, CGRectMake(1, 2, 3, 4));
    } else {
      hide();
    }
    EXPECT_EQ(journal, painting ? kPaintSteps : withoutArraySteps(kPaintSteps));
    EXPECT_EQ(fake.pendingClass(), "java/lang/RuntimeException");
    EXPECT_EQ(fake.pendingMessage(), macfake::runtimeExceptionMessage("failed in setHidden: on the main thread"));
    EXPECT_EQ(fake.outstandingElements(), 0);
    EXPECT_EQ(frameworks.scopesClosed, frameworks.scopesOpened);
    fake.clear();
  }
  // Raised where it would have been set: the layer is as the first paint left it.
  EXPECT_EQ([layer() frame], CGRectMake(5, 6, 7, 8));

  frameworks.raiseOnMainThreadAt.clear();
  paint(fake.byteArray({7, 8, 9}), 1, 1, 1, CGRectMake(1, 2, 3, 4));
  EXPECT_FALSE(fake.pending());
  EXPECT_EQ([layer() frame], CGRectMake(1, 2, 3, 4));
}

}  // namespace
