// The tests of the build with public Foundation and AppKit API run on a
// thread of their own, as Java threads call the natives, while GNUstep's real
// main thread runs its run loop in AWT's private mode alone, as AWT has the
// AppKit main thread do in a nested loop while a Java thread waits for it.
// So every hand-over crosses threads, and is served only if the painter
// offers its work in that mode.
#import <Foundation/Foundation.h>

#include <gtest/gtest.h>

#include "macos_fakes.h"

int main(int argc, char** argv) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  ::testing::InitGoogleTest(&argc, argv);
  if (![NSThread isMainThread]) return 1;
  int result = 1;
  macfake::serveAwtModeWhile([&] { result = RUN_ALL_TESTS(); });
  [pool drain];
  return result;
}
