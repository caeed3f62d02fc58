// Calls libframelayer's two natives on a fake JNIEnv, the fake libjawt
// and the macOS framework fakes.
#pragma once

#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>

#include <gtest/gtest.h>
#include <jni.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "framelayer_natives.h"
#include "jawt_fake.h"
#include "macos_fakes.h"

namespace macfake {
inline void PrintTo(const Rgba& c, std::ostream* os) {
  *os << "rgba(" << c.red << ", " << c.green << ", " << c.blue << ", " << c.alpha << ")";
}
}  // namespace macfake

// The steps of a paint that goes all the way: JAWT's, the pixel array's, and
// the hand-over to the main thread.
extern const std::vector<std::string> kPaintSteps;
// The same steps without the array's: those of a hide.
std::vector<std::string> withoutArraySteps(std::vector<std::string> steps);

// After every test, however it went: no JNI call was made that JNI forbids
// at that point, and no JAWT call with a Java exception pending; every
// drawing surface, lock, info and the array's elements
// were given back, and nothing that was not obtained; every native-method
// scope was closed; the layers were touched on the main thread only; and no
// image, provider, data object, colour space or layer outlives the
// component's surface-layers object.
class FrameLayerTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  void paint(jbyteArray pixels, jint width, jint height, jint pixelFormat, CGRect destination = CGRectMake(0, 0, 64, 48));
  void hide();

  // A component seen for the first time: new JAWT controls and no layer.
  void resetJawt();
  // The component's layer, or nil.
  CALayer* layer() { return jawtfake::layer(); }
  // The layer touches other than reads of the surface-layers object's layer.
  std::vector<std::string> layerChanges() const;

  // Steps as they happen: JAWT's, the pixel array's, and "main thread" as
  // work is handed over. `onStep` sees each, where a test may fail it.
  std::vector<std::string> journal;
  std::function<void(const std::string&)> onStep;
  void failAt(const std::string& step, bool foundation);

  fakejni::FakeEnv fake;
  jobject component = fake.object("component");
  jawtfake::Controls* jawt = nullptr;
  macfake::Frameworks& frameworks = macfake::frameworks();

 private:
  void note(const std::string& step);
  void checkGivenBack();
  NSAutoreleasePool* pool_ = nil;
};

inline bool operator==(const CGRect& a, const CGRect& b) {
  return a.origin.x == b.origin.x && a.origin.y == b.origin.y && a.size.width == b.size.width &&
         a.size.height == b.size.height;
}
inline void PrintTo(const CGRect& r, std::ostream* os) {
  *os << "(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}
