// The controls and records that tests read (controls/macos_fakes.h).
#include "../controls/macos_fakes.h"
#include "fakes_internal.h"

#include <objc/runtime.h>

#include <atomic>
#include <mutex>

namespace {
void watchPerformOnMainThread();
}  // namespace

@interface LWReasonlessException : NSException
@end

@implementation LWReasonlessException
- (NSString*)reason {
  return nil;
}
@end

namespace macfake {

namespace {
std::mutex touchesMutex;
std::atomic<int> live{0};
}  // namespace

Frameworks& frameworks() {
  static Frameworks* records = new Frameworks;  // the main thread may outlive main()
  return *records;
}

void reset() {
  watchPerformOnMainThread();
  std::lock_guard<std::mutex> lock(touchesMutex);
  frameworks() = Frameworks();
}

void recordTouch(const char* what) {
  const bool onAppKitMainThread = [NSThread isMainThread];
  NSString* mode = onAppKitMainThread ? [[NSRunLoop currentRunLoop] currentMode] : nil;
  bool raise;
  {
    std::lock_guard<std::mutex> lock(touchesMutex);
    frameworks().touches.push_back(
        Touch{what, onMainThread(), onAppKitMainThread, mode != nil ? [mode UTF8String] : ""});
    raise = frameworks().raiseOnMainThreadAt == what && (onMainThread() || onAppKitMainThread);
  }
  if (raise) [NSException raise:@"FakeMainThreadFailure" format:@"failed in %s on the main thread", what];
}

void raiseFailure(const char* reason) {
  if (reason == nullptr) {
    [[LWReasonlessException exceptionWithName:@"FakeFailure" reason:nil userInfo:nil] raise];
  }
  [NSException raise:@"FakeFailure" format:@"%s", reason];
  __builtin_unreachable();
}

int liveObjects() { return live; }
void objectMade() { ++live; }
void objectGone() { --live; }

}  // namespace macfake

// Foundation's hand-over to the main thread, watched as the JavaNativeFoundation
// fake's is: the control runs first, then GNUstep's own method does the
// work on its real main thread.
namespace {

using PerformOnMainThread = void (*)(id, SEL, SEL, id, BOOL, NSArray*);
PerformOnMainThread foundationPerform = nullptr;

void watchedPerform(id self, SEL cmd, SEL selector, id argument, BOOL wait, NSArray* modes) {
  macfake::Frameworks& frameworks = macfake::frameworks();
  if (frameworks.beforeMainThread) frameworks.beforeMainThread();
  foundationPerform(self, cmd, selector, argument, wait, modes);
  if (wait) ++frameworks.mainThreadRuns;
}

void watchPerformOnMainThread() {
  if (foundationPerform != nullptr) return;
  Method method = class_getInstanceMethod([NSObject class],
                                          @selector(performSelectorOnMainThread:withObject:waitUntilDone:modes:));
  foundationPerform = (PerformOnMainThread)method_setImplementation(method, (IMP)watchedPerform);
}

}  // namespace
