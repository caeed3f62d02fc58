// Fake AppKit: its run-loop modes, under the names AppKit gives them;
// and, for tests, GNUstep's own main thread serving AWT's mode alone.
#import <AppKit/AppKit.h>

#include "../controls/macos_fakes.h"

NSString* const NSModalPanelRunLoopMode = @"NSModalPanelRunLoopMode";
NSString* const NSEventTrackingRunLoopMode = @"NSEventTrackingRunLoopMode";

NSString* const macfake::kAWTRunLoopMode = @"AWTRunLoopMode";

// Work handed to a thread, and whether it has finished there.
@interface LWThreadWork : NSObject {
 @public
  void (^block_)(void);
  const std::function<void()>* function_;
  bool finished_;
}
- (void)runBlock:(id)unused;
- (void)runFunctionThenFinish:(id)unused;
- (void)finish:(id)unused;
- (void)tick:(NSTimer*)timer;
@end

@implementation LWThreadWork
- (void)runBlock:(id)unused {
  (void)unused;
  block_();
}
- (void)runFunctionThenFinish:(id)unused {
  (void)unused;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  (*function_)();
  // Not through performSelectorOnMainThread, which the fakes watch.
  [self performSelector:@selector(finish:) onThread:[NSThread mainThread] withObject:nil waitUntilDone:NO
                  modes:[NSArray arrayWithObject:macfake::kAWTRunLoopMode]];
  [pool drain];
}
- (void)finish:(id)unused {
  (void)unused;
  finished_ = true;
}
- (void)tick:(NSTimer*)timer {
  (void)timer;
}
@end

namespace macfake {

void onAppKitMainThreadWaiting(void (^work)(void)) {
  LWThreadWork* handOver = [[[LWThreadWork alloc] init] autorelease];
  handOver->block_ = work;
  [handOver performSelector:@selector(runBlock:) onThread:[NSThread mainThread] withObject:nil waitUntilDone:YES
                      modes:[NSArray arrayWithObject:kAWTRunLoopMode]];
}

void serveAwtModeWhile(const std::function<void()>& work) {
  LWThreadWork* driver = [[LWThreadWork alloc] init];
  driver->function_ = &work;
  // GNUstep's run loop returns at once from a mode that has no source or
  // timer; AWT's mode has its own sources on a Mac. A timer that never fires
  // stands for them.
  NSRunLoop* runLoop = [NSRunLoop currentRunLoop];
  NSTimer* timer = [NSTimer timerWithTimeInterval:1e6 target:driver selector:@selector(tick:) userInfo:nil repeats:NO];
  [runLoop addTimer:timer forMode:kAWTRunLoopMode];
  [NSThread detachNewThreadSelector:@selector(runFunctionThenFinish:) toTarget:driver withObject:nil];
  while (!driver->finished_) {
    NSAutoreleasePool* turn = [[NSAutoreleasePool alloc] init];
    [runLoop runMode:kAWTRunLoopMode beforeDate:[NSDate distantFuture]];
    [turn drain];
  }
  [timer invalidate];
  [driver release];
}

}  // namespace macfake
