// The tests of the build with public Foundation and AppKit API run on a
// thread of their own, as Java threads call the natives, while GNUstep's real
// main thread runs its run loop in AWT's private mode alone, as AWT has the
// AppKit main thread do in a nested loop while a Java thread waits for it.
// So every hand-over crosses threads, and is served only if the painter
// offers its work in that mode.
#import <Foundation/Foundation.h>

#include <gtest/gtest.h>

#include "appkit_main.h"

NSString* const kAWTRunLoopMode = @"AWTRunLoopMode";

@interface TestThread : NSObject {
 @public
  int result_;
  bool finished_;
}
- (void)runTests:(id)unused;
- (void)finish:(id)unused;
@end

@implementation TestThread
- (void)runTests:(id)unused {
  (void)unused;
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  result_ = RUN_ALL_TESTS();
  // Not through performSelectorOnMainThread, which the stand-ins watch.
  [self performSelector:@selector(finish:) onThread:[NSThread mainThread] withObject:nil waitUntilDone:NO
                  modes:[NSArray arrayWithObject:kAWTRunLoopMode]];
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

@interface MainThreadWork : NSObject {
 @public
  void (^work_)(void);
}
- (void)run:(id)unused;
@end

@implementation MainThreadWork
- (void)run:(id)unused {
  (void)unused;
  work_();
}
@end

int main(int argc, char** argv) {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  ::testing::InitGoogleTest(&argc, argv);
  if (![NSThread isMainThread]) return 1;
  TestThread* tests = [[[TestThread alloc] init] autorelease];
  // GNUstep's run loop returns at once from a mode that has no source or
  // timer; AWT's mode has its own sources on a Mac. A timer that never fires
  // stands for them.
  NSRunLoop* runLoop = [NSRunLoop currentRunLoop];
  [runLoop addTimer:[NSTimer timerWithTimeInterval:1e6 target:tests selector:@selector(tick:) userInfo:nil repeats:NO]
            forMode:kAWTRunLoopMode];
  [NSThread detachNewThreadSelector:@selector(runTests:) toTarget:tests withObject:nil];
  while (!tests->finished_) {
    NSAutoreleasePool* turn = [[NSAutoreleasePool alloc] init];
    [runLoop runMode:kAWTRunLoopMode beforeDate:[NSDate distantFuture]];
    [turn drain];
  }
  const int result = tests->result_;
  [pool drain];
  return result;
}

void onMainThreadWaiting(void (^work)(void)) {
  MainThreadWork* handOver = [[[MainThreadWork alloc] init] autorelease];
  handOver->work_ = work;
  [handOver performSelector:@selector(run:) onThread:[NSThread mainThread] withObject:nil waitUntilDone:YES
                      modes:[NSArray arrayWithObject:kAWTRunLoopMode]];
}
