#include "framelayer_fixture.h"

#include <algorithm>

const std::vector<std::string> kPaintSteps = {
    "JAWT_GetAWT",      "GetDrawingSurface",      "Lock",   "GetDrawingSurfaceInfo",
    "GetArrayLength",   "GetByteArrayElements",   "main thread",
    "ReleaseByteArrayElements", "FreeDrawingSurfaceInfo", "Unlock", "FreeDrawingSurface"};

std::vector<std::string> withoutArraySteps(std::vector<std::string> steps) {
  steps.erase(std::remove_if(steps.begin(), steps.end(),
                             [](const std::string& s) { return s.find("Array") != std::string::npos; }),
              steps.end());
  return steps;
}

void FrameLayerTest::SetUp() {
  pool_ = [[NSAutoreleasePool alloc] init];
  macfake::reset();
  frameworks.beforeMainThread = [this] { note("main thread"); };
  fake.onCall = [this](const std::string& call) {
    if (call.find("Array") != std::string::npos) note(call);
  };
  resetJawt();
}

void FrameLayerTest::TearDown() {
  checkGivenBack();
  EXPECT_TRUE(fake.violations.empty()) << fake.violations.front();
  EXPECT_EQ(fake.outstandingElements(), 0);
  EXPECT_EQ(frameworks.scopesOpened, frameworks.scopesClosed);
  EXPECT_EQ(frameworks.nullTokensClosed, 0);
  for (const macfake::Touch& touch : frameworks.touches) {
    EXPECT_TRUE(macfake::onVariantMainThread(touch)) << touch.what << " off the main thread";
  }
  jawtfake::reset();  // lets go of the surface-layers object and its layer
  EXPECT_EQ(macfake::liveObjects(), 0);
  [pool_ drain];
}

void FrameLayerTest::resetJawt() {
  if (jawt != nullptr) checkGivenBack();
  jawt = jawtfake::reset();
  ASSERT_NE(jawt, nullptr) << "libjawt was not loaded with libframelayer";
  jawt->afterStep = [this](const std::string& step) { note(step); };
  journal.clear();
}

void FrameLayerTest::checkGivenBack() {
  EXPECT_EQ(jawt->surfaces, 0);
  EXPECT_EQ(jawt->locks, 0);
  EXPECT_EQ(jawt->infos, 0);
  EXPECT_TRUE(jawt->misuse.empty()) << jawt->misuse.front();
}

void FrameLayerTest::note(const std::string& step) {
  journal.push_back(step);
  if (onStep) onStep(step);
}

void FrameLayerTest::failAt(const std::string& at, bool foundation) {
  onStep = [this, at, foundation](const std::string& step) {
    if (step != at) return;
    if (foundation) macfake::raiseFailure(("failed in " + step).c_str());
    fake.raise("java/lang/IllegalStateException");
  };
}

void FrameLayerTest::paint(jbyteArray pixels, jint width, jint height, jint pixelFormat, CGRect destination) {
  // The first parameter is never read: any int will do.
  MacCameraSurfaceNatives::get().macNativePaint(fake.env(), component, 0x5A5A5A5A, pixels, width, height, pixelFormat,
                                                jint(destination.origin.x), jint(destination.origin.y),
                                                jint(destination.size.width), jint(destination.size.height));
}

void FrameLayerTest::hide() {
  MacCameraSurfaceNatives::get().macNativeHideCaLayer(fake.env(), component);
}

std::vector<std::string> FrameLayerTest::layerChanges() const {
  std::vector<std::string> changes;
  for (const macfake::Touch& touch : frameworks.touches) {
    if (touch.what != "layer") changes.push_back(touch.what);
  }
  return changes;
}
