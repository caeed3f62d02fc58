// Fake JavaNativeFoundation: the native-method scope is an autorelease
// pool; Java exceptions travel as JNFException; a thread of this library's
// own plays the AppKit main thread, running handed-over blocks one after
// another while their callers wait; one handed over there runs at once.
#import <JavaNativeFoundation/JavaNativeFoundation.h>

#include "../controls/macos_fakes.h"

#include <Block.h>

#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <mutex>

using macfake::frameworks;

void* JNFNativeMethodEnter(void) {
  if (frameworks().nullToken) return nullptr;
  ++frameworks().scopesOpened;
  return (void*)[[NSAutoreleasePool alloc] init];
}

void JNFNativeMethodExit(void* token) {
  if (token == nullptr) {
    ++frameworks().nullTokensClosed;
    return;
  }
  ++frameworks().scopesClosed;
  [(NSAutoreleasePool*)token drain];
}

@implementation JNFException

+ (void)raise:(JNIEnv*)env throwable:(jthrowable)throwable {
  // Cleared, so that the native code may go on calling JNI while this unwinds.
  env->ExceptionClear();
  // The throwable rides in the user info: the class declares no state of its own.
  NSDictionary* info = [NSDictionary dictionaryWithObject:[NSValue valueWithPointer:throwable] forKey:@"throwable"];
  [[[[JNFException alloc] initWithName:@"JNFException" reason:@"Java exception" userInfo:info] autorelease] raise];
}

// As JavaNativeFoundation's: whatever is pending is not looked at, and any
// other exception becomes a java.lang.RuntimeException with its reason.
+ (void)throwToJava:(JNIEnv*)env exception:(NSException*)exception {
  if ([exception isKindOfClass:[JNFException class]]) {
    env->Throw(static_cast<jthrowable>([[[exception userInfo] objectForKey:@"throwable"] pointerValue]));
    return;
  }
  const std::string message =
      macfake::runtimeExceptionMessage([[NSString stringWithFormat:@"%@", [exception reason]] UTF8String]);
  jclass runtimeException = env->FindClass("java/lang/RuntimeException");
  if (runtimeException != nullptr) env->ThrowNew(runtimeException, message.c_str());
}

@end

namespace {

struct Job {
  void (^block)(void);
  bool waited;
  bool done;
};

struct MainThread {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job*> jobs;
};

MainThread& mainThread() {
  static MainThread* thread = new MainThread;  // its thread outlives main()
  return *thread;
}

thread_local bool isMainThread = false;

}  // namespace

@interface LWMainThread : NSObject
- (void)run:(id)unused;
@end

@implementation LWMainThread

- (void)run:(id)unused {
  (void)unused;
  isMainThread = true;
  MainThread& main = mainThread();
  for (;;) {
    Job* job;
    {
      std::unique_lock<std::mutex> lock(main.mutex);
      main.changed.wait(lock, [&] { return !main.jobs.empty(); });
      job = main.jobs.front();
      main.jobs.pop_front();
    }
    NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
    @try {
      job->block();
    } @catch (NSException* exception) {
      // JavaNativeFoundation runs the block with no handler: the waiting
      // thread is not told, and this fake has no AppKit loop to leave
      // the exception to.
      std::fprintf(stderr, "fake main thread: uncaught %s: %s\n", [[exception name] UTF8String],
                   [[exception reason] UTF8String]);
      std::abort();
    }
    [pool drain];
    {
      std::lock_guard<std::mutex> lock(main.mutex);
      job->done = true;
      if (!job->waited) {
        Block_release(job->block);
        delete job;
      }
    }
    main.changed.notify_all();
  }
}

@end

namespace {

// Runs the block on the thread that plays the main thread, at once when
// called there, and returns when it has finished if `wait`.
void handOver(void (^block)(void), bool wait) {
  if (isMainThread) {
    block();
    return;
  }
  static const bool started = [] {
    LWMainThread* runner = [[[LWMainThread alloc] init] autorelease];
    [NSThread detachNewThreadSelector:@selector(run:) toTarget:runner withObject:nil];
    return true;
  }();
  (void)started;

  MainThread& main = mainThread();
  if (!wait) {
    Job* job = new Job{Block_copy(block), false, false};
    std::lock_guard<std::mutex> lock(main.mutex);
    main.jobs.push_back(job);
    main.changed.notify_all();
    return;
  }
  Job job{block, true, false};
  std::unique_lock<std::mutex> lock(main.mutex);
  main.jobs.push_back(&job);
  main.changed.notify_all();
  main.changed.wait(lock, [&] { return job.done; });
}

}  // namespace

namespace macfake {
std::string runtimeExceptionMessage(const std::string& reason) {
  return "Non-Java exception raised, not handled! (Original problem: " + reason + ")";
}
bool onMainThread() { return isMainThread; }
void onJnfMainThreadWaiting(void (^work)(void)) { handOver(work, true); }
}  // namespace macfake

@implementation JNFRunLoop

+ (void)performOnMainThreadWaiting:(BOOL)waitUntilDone withBlock:(void (^)(void))block {
  if (frameworks().beforeMainThread) frameworks().beforeMainThread();
  handOver(block, waitUntilDone);
  if (waitUntilDone) ++frameworks().mainThreadRuns;
}

@end
