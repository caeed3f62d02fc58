// JNI natives of com.lullwatch.windows.WindowsNativeCameraSurface on macOS.
// A camera frame becomes the contents of the component's Core Animation
// layer, which JAWT's layer-based drawing surface holds for the component;
// hiding sets that layer hidden. The layer is touched only on the AppKit
// main thread, while the calling Java thread waits with the surface locked.
#import <Foundation/Foundation.h>
#import <QuartzCore/QuartzCore.h>
#include <CoreFoundation/CoreFoundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <jni.h>
#include <jawt_md.h>

#include "com_lullwatch_windows_WindowsNativeCameraSurface.h"  // the Java declarations, from javac -h

#include <stdint.h>

#include "jni_guards.h"

// The two variants: the main thread and the exceptions, five macros that the
// rest of this file, the same for both, goes through. FRAMELAYER_JNF is 1
// where JavaNativeFoundation does this work (x86-64), 0 where it does not
// exist (arm64 JVMs), which do it with public Foundation and AppKit API.
// Macros, so that the JavaNativeFoundation build compiles the very messages
// it always has.
//   VARIANT_NATIVE_METHOD_ENTER()       opens the call's autorelease scope: a token, possibly null
//   VARIANT_NATIVE_METHOD_EXIT(token)   closes it
//   VARIANT_RAISE_JAVA(env, throwable)  raises the pending Java exception as a Foundation one, cleared
//   VARIANT_THROW_TO_JAVA(env, caught)  leaves the Java exception for a caught Foundation one thrown
//   VARIANT_ON_MAIN_THREAD_WAITING(work)  runs the block on the main thread, returns when it finished
#if FRAMELAYER_JNF
#import <JavaNativeFoundation/JavaNativeFoundation.h>

#define VARIANT_NATIVE_METHOD_ENTER() JNFNativeMethodEnter()
#define VARIANT_NATIVE_METHOD_EXIT(token) JNFNativeMethodExit(token)
#define VARIANT_RAISE_JAVA(env, throwable) [JNFException raise:env throwable:throwable]
#define VARIANT_THROW_TO_JAVA(env, caught) [JNFException throwToJava:env exception:caught]
#define VARIANT_ON_MAIN_THREAD_WAITING(work) [JNFRunLoop performOnMainThreadWaiting:YES withBlock:work]

#elif defined(FRAMELAYER_JNF)
#import <AppKit/AppKit.h>

// A Java exception on its way through the body as a Foundation exception.
// The throwable is the local reference ExceptionOccurred gave: it lives
// until the native returns, and the exception never outlives the call.
@interface LullwatchFrameLayerJavaException : NSException {
 @public
  jthrowable throwable_;
}
@end
@implementation LullwatchFrameLayerJavaException
@end

// The work handed to the main thread, and what it raised there.
@interface LullwatchFrameLayerMainThreadWork : NSObject {
 @public
  void (^work_)(void);
  NSException* raised_;
}
- (void)run;
@end
@implementation LullwatchFrameLayerMainThreadWork
// JavaNativeFoundation runs the work with no handler: what it raises on the
// main thread is left to whatever runs that thread's loop, and the waiting
// caller is not told. Here it is kept and raised again on the calling
// thread, so that AppKit's loop is not unwound and the caller hears of it.
- (void)run {
  NSAutoreleasePool* pool = [[NSAutoreleasePool alloc] init];
  @try {
    work_();
  } @catch (NSException* exception) {
    raised_ = [exception retain];
  }
  [pool drain];
}
@end

namespace {
namespace appkit {

inline void* enterNativeMethod() { return [[NSAutoreleasePool alloc] init]; }
inline void exitNativeMethod(void* token) { [(NSAutoreleasePool*)token drain]; }

inline void raiseJava(JNIEnv* env, jthrowable throwable) {
  // Cleared, so that the give-backs may call JNI while this unwinds.
  env->ExceptionClear();
  LullwatchFrameLayerJavaException* exception =
      [[[LullwatchFrameLayerJavaException alloc] initWithName:@"JavaException" reason:@"Java exception"
                                                     userInfo:nil] autorelease];
  exception->throwable_ = throwable;
  [exception raise];
}

// The Java exception that was raised; for any other exception, the
// java.lang.RuntimeException that JavaNativeFoundation throws, in its words,
// so that both slices throw the same. A nil reason reads "(null)" there too.
inline void throwToJava(JNIEnv* env, NSException* exception) {
  if ([exception isKindOfClass:[LullwatchFrameLayerJavaException class]]) {
    env->Throw(((LullwatchFrameLayerJavaException*)exception)->throwable_);
    return;
  }
  NSString* message = [NSString
      stringWithFormat:@"Non-Java exception raised, not handled! (Original problem: %@)", [exception reason]];
  jclass runtimeException = env->FindClass("java/lang/RuntimeException");
  if (runtimeException != nullptr) env->ThrowNew(runtimeException, [message UTF8String]);
}

// The run-loop modes in which JavaNativeFoundation and the JDK's AWT have
// the main thread run such work: the ordinary ones, a modal panel's, a
// mouse drag's and AWT's own, which AWT runs the main thread in while a
// Java thread waits for it. In those the work runs even within a nested
// loop; in the default mode alone it would wait for that loop to end.
inline NSArray* mainThreadModes() {
  return [NSArray arrayWithObjects:NSDefaultRunLoopMode, NSModalPanelRunLoopMode, NSEventTrackingRunLoopMode,
                                   @"AWTRunLoopMode", nil];
}

// Runs the work on the main thread and returns when it has finished. On the
// main thread itself Foundation runs it at once, whatever the mode. What it
// raised is raised here.
inline void performOnMainThreadWaiting(void (^work)(void)) {
  LullwatchFrameLayerMainThreadWork* handOver = [[[LullwatchFrameLayerMainThreadWork alloc] init] autorelease];
  handOver->work_ = work;  // the caller waits, so the block may stay on its stack
  [handOver performSelectorOnMainThread:@selector(run) withObject:nil waitUntilDone:YES modes:mainThreadModes()];
  if (NSException* raised = [handOver->raised_ autorelease]) [raised raise];
}

}  // namespace appkit
}  // namespace

#define VARIANT_NATIVE_METHOD_ENTER() appkit::enterNativeMethod()
#define VARIANT_NATIVE_METHOD_EXIT(token) appkit::exitNativeMethod(token)
#define VARIANT_RAISE_JAVA(env, throwable) appkit::raiseJava(env, throwable)
#define VARIANT_THROW_TO_JAVA(env, caught) appkit::throwToJava(env, caught)
#define VARIANT_ON_MAIN_THREAD_WAITING(work) appkit::performOnMainThreadWaiting(work)

#else
#error "FRAMELAYER_JNF: 1 to build with JavaNativeFoundation, 0 with public Foundation and AppKit API"
#endif

namespace {

// How Core Graphics is to read a frame whose rows follow one another with
// no gap, the first row on top.
struct PixelFormat {
  int32_t bytesPerPixel;
  size_t bitsPerPixel;
  CGBitmapInfo bitmapInfo;
};

constexpr PixelFormat kRgb = {3, 24, kCGImageAlphaNone};  // red, green, blue
constexpr PixelFormat kBgrx = {4, 32, kCGBitmapByteOrder32Little | kCGImageAlphaNoneSkipFirst};  // blue, green, red, unused

const PixelFormat* pixelFormatOf(jint code) {
  switch (code) {
    case 1:
      return &kRgb;
    case 2:
      return &kBgrx;
    default:
      return nullptr;
  }
}

// What the calling thread hands to the main thread, by value.
struct Paint {
  JAWT_DrawingSurfaceInfo* info;
  const jbyte* pixels;  // null for a null array
  jsize pixelsLength;
  jint pixelFormat, width, height;
  jint x, y, destWidth, destHeight;
};

// The frame's size in bytes, or 0 when there is nothing that may be copied:
// sizes that are not positive, a size beyond the 32-bit int it is reckoned
// in, or more bytes than the array holds.
CFIndex frameLength(const Paint& paint, int32_t bytesPerPixel) {
  if (paint.pixels == nullptr || paint.width <= 0 || paint.height <= 0) return 0;
  int32_t length = 0;
  if (__builtin_mul_overflow(paint.width, paint.height, &length) ||
      __builtin_mul_overflow(length, bytesPerPixel, &length)) {
    return 0;
  }
  return length <= paint.pixelsLength ? length : 0;
}

id<JAWT_SurfaceLayers> surfaceLayersOf(JAWT_DrawingSurfaceInfo* info) {
  return (id<JAWT_SurfaceLayers>)info->platformInfo;
}

// On the main thread. The layer is read afresh from the surface-layers
// object for each message, as that object alone holds it.
void paintLayer(const Paint& paint) {
  id<JAWT_SurfaceLayers> surfaceLayers = surfaceLayersOf(paint.info);
  if ([surfaceLayers layer] == nil) {
    CALayer* layer = [[CALayer alloc] init];
    [surfaceLayers setLayer:layer];
    [layer release];
  }
  if ([surfaceLayers layer] == nil) return;
  [[surfaceLayers layer] setHidden:NO];

  const PixelFormat* format = pixelFormatOf(paint.pixelFormat);
  if (format == nullptr) return;
  const CFIndex length = frameLength(paint, format->bytesPerPixel);
  if (length == 0) return;

  CGColorSpaceRef colorSpace = CGColorSpaceCreateDeviceRGB();
  CFDataRef data = CFDataCreate(kCFAllocatorDefault, reinterpret_cast<const UInt8*>(paint.pixels), length);
  CGDataProviderRef provider = CGDataProviderCreateWithCFData(data);
  CGImageRef image = CGImageCreate(size_t(paint.width), size_t(paint.height), 8, format->bitsPerPixel,
                                   size_t(paint.width) * format->bytesPerPixel, colorSpace, format->bitmapInfo,
                                   provider, nullptr, true, kCGRenderingIntentDefault);
  if (data != nullptr) CFRelease(data);  // null when the copy failed; CFRelease takes no null
  CGDataProviderRelease(provider);
  CGColorSpaceRelease(colorSpace);

  [[surfaceLayers layer] setContents:(id)image];
  [[surfaceLayers layer] setFrame:CGRectMake(paint.x, paint.y, paint.destWidth, paint.destHeight)];
  CGImageRelease(image);
}

// On the main thread; never creates a layer.
void hideLayer(JAWT_DrawingSurfaceInfo* info) {
  id<JAWT_SurfaceLayers> surfaceLayers = surfaceLayersOf(info);
  if ([surfaceLayers layer] != nil) [[surfaceLayers layer] setHidden:YES];
}

// A Java exception left pending by the last step ends the body; the
// bracket hands it back to Java.
void checkPending(JNIEnv* env) {
  if (jthrowable throwable = env->ExceptionOccurred()) VARIANT_RAISE_JAVA(env, throwable);
}

// How the guards' destructors give back. They find anything still held
// only while an exception unwinds the body (on the way through, the body
// gives back each itself, followed by its check). The failure on its way
// is the one the caller sees, so a give-back then changes nothing of it: a
// Foundation exception it raises is dropped (out of a destructor it would
// end the process, and keep the rest from being given back), and so is a
// Java exception it leaves. One that was pending before it, which came
// first, is set aside while the give-back runs and thrown again after.
struct Quietly {
  template <typename GiveBack>
  static void call(JNIEnv* env, GiveBack giveBack) {
    const jthrowable first = env->ExceptionOccurred();
    if (first != nullptr) env->ExceptionClear();
    @try {
      giveBack();
    } @catch (NSException*) {
    }
    if (env->ExceptionCheck()) env->ExceptionClear();
    if (first != nullptr) {
      env->Throw(first);
      env->DeleteLocalRef(first);
    }
  }
};

// The steps both natives share: the AWT, the component's drawing surface,
// its lock and its info, then `work` on the info, then the give-backs, in
// reverse order. Each JAWT step, and the work, is followed by the
// pending-exception check.
// Without a surface or a lock there is nothing to work on; what was
// obtained is still given back.
template <typename Work>
void withSurfaceInfo(JNIEnv* env, jobject component, Work work) {
  JAWT awt = {};
  awt.version = JAWT_VERSION_1_7;
  const jboolean haveAwt = JAWT_GetAWT(env, &awt);
  checkPending(env);
  if (!haveAwt) return;

  lullwatch::DrawingSurface<Quietly> surface(awt, env, component);
  checkPending(env);
  if (!surface) return;

  lullwatch::DrawingSurfaceLock lock(surface);
  checkPending(env);
  if (lock) {
    lullwatch::DrawingSurfaceInfo info(lock);
    checkPending(env);
    if (info) {
      work(info.get());
      // What the work left pending (the OutOfMemoryError of missing array
      // elements) is the call's failure and ends the body before the info
      // goes back. JAWT's give-backs are not among the few calls JNI allows
      // with an exception pending: on the way out it is held aside while
      // the guards give back, and the bracket throws it again, so the
      // caller sees it and not what a give-back left.
      checkPending(env);
      info.free();
      checkPending(env);
    }
    lock.unlock();
    checkPending(env);
  }
  surface.free();
  checkPending(env);
}

// The native-method bracket: an autorelease scope around the body, and any
// Foundation exception from the body left thrown for the Java caller. A Java
// exception still pending then was left by the step that raised that one
// (the give-backs on the way out leave none): it came first and is what the
// caller sees, and throwing another would call JNI with it pending.
template <typename Body>
void nativeMethod(JNIEnv* env, Body body) {
  auto token = VARIANT_NATIVE_METHOD_ENTER();
  @try {
    body();
  } @catch (NSException* exception) {
    if (!env->ExceptionCheck()) VARIANT_THROW_TO_JAVA(env, exception);
  } @finally {
    if (token != nullptr) VARIANT_NATIVE_METHOD_EXIT(token);
  }
}

}  // namespace

extern "C" {

// The first Java parameter only holds an argument slot and is never read.
JNIEXPORT void JNICALL Java_com_lullwatch_windows_WindowsNativeCameraSurface_macNativePaint(
    JNIEnv* env, jobject component, jint, jbyteArray pixels, jint width, jint height, jint pixelFormat,
    jint x, jint y, jint destWidth, jint destHeight) {
  nativeMethod(env, [&] {
    withSurfaceInfo(env, component, [&](JAWT_DrawingSurfaceInfo* info) {
      // The length is asked first, while no exception can be pending; the
      // elements are given back however the paint ends.
      const jsize length = pixels != nullptr ? env->GetArrayLength(pixels) : 0;
      lullwatch::ReadOnlyElements<Quietly> elements(env, pixels);
      // Without them the JVM has left OutOfMemoryError pending: the paint
      // ends with it, and the layer is neither shown nor changed.
      if (pixels != nullptr && !elements) return;
      const Paint paint = {info, elements.bytes(), length, pixelFormat, width, height, x, y, destWidth, destHeight};
      VARIANT_ON_MAIN_THREAD_WAITING(^{ paintLayer(paint); });
      elements.release();
    });
  });
}

JNIEXPORT void JNICALL Java_com_lullwatch_windows_WindowsNativeCameraSurface_macNativeHideCaLayer(JNIEnv* env,
                                                                                                   jobject component) {
  nativeMethod(env, [&] {
    withSurfaceInfo(env, component, [&](JAWT_DrawingSurfaceInfo* info) {
      VARIANT_ON_MAIN_THREAD_WAITING(^{ hideLayer(info); });
    });
  });
}

}  // extern "C"
