// Controls and records of the fake libjawt. The library under test
// reaches libjawt through its own run-path, as on a Mac; a test finds these
// controls in the loaded libjawt with jawtFake().
#pragma once

#include <jawt.h>
#import <QuartzCore/QuartzCore.h>

#include <dlfcn.h>

#include <functional>
#include <string>
#include <vector>

namespace jawtfake {

struct Controls {
  // What JAWT does.
  bool failGetAWT = false;       // JAWT_GetAWT returns false
  bool noSurface = false;        // GetDrawingSurface returns null
  jint lockResult = 0;           // what Lock returns
  bool noInfo = false;           // GetDrawingSurfaceInfo returns null
  // Runs within each step where it could fail: before a step obtains
  // anything, after a step has given something back. A test may leave a
  // Java exception pending or raise an NSException here.
  std::function<void(const std::string& step)> afterStep;

  // What was done.
  std::vector<std::string> calls;     // each step, in order
  std::vector<std::string> misuse;    // steps given what was not obtained, or called with a Java exception pending
  jint version = 0;                   // set by the caller of JAWT_GetAWT
  jobject target = nullptr;           // given to GetDrawingSurface
  int surfaces = 0, locks = 0, infos = 0;  // obtained and not given back

  // The component's surface-layers object (the info's platformInfo); like
  // AWT's, it lives across calls and holds the layer set on it.
  id surfaceLayers = nil;
};

}  // namespace jawtfake

extern "C" {
// The one Controls, made new; what a previous one held is let go.
jawtfake::Controls* lullwatch_jawt_fake_reset();
// The surface-layers object's layer, read without being recorded.
CALayer* lullwatch_jawt_fake_layer();
}

namespace jawtfake {

// Looked up in the loaded libjawt rather than linked, so that only the
// library under test can have brought libjawt in.
template <typename F>
F* lookUp(const char* name) {
  return reinterpret_cast<F*>(dlsym(RTLD_DEFAULT, name));
}

inline Controls* reset() {
  auto* f = lookUp<Controls*()>("lullwatch_jawt_fake_reset");
  return f ? f() : nullptr;
}

inline CALayer* layer() { return lookUp<CALayer*()>("lullwatch_jawt_fake_layer")(); }

}  // namespace jawtfake
