// What tests see of the macOS framework fakes: controls, and records of
// what the code under test did with them. Not part of any Mac header.
#pragma once

#import <Foundation/Foundation.h>
#include <CoreGraphics/CoreGraphics.h>

#include <functional>
#include <string>
#include <vector>

namespace macfake {

// One change to a layer or to a surface-layers object, or a layer's creation.
struct Touch {
  std::string what;  // "init", "setHidden:", "setContents:", "setFrame:", "layer", "setLayer:"
  bool onMainThread;         // on the thread that plays it for JavaNativeFoundation's fake
  bool onAppKitMainThread;   // on GNUstep's own main thread
  std::string runLoopMode;   // the mode that thread's run loop runs in, if any
};

// AWT's private run-loop mode, in which AWT has the AppKit main thread run
// a nested loop while a Java thread waits for it.
extern NSString* const kAWTRunLoopMode;

// A test's own hand-over: runs the work on a main thread and returns when
// it has finished, neither watched nor counted as the painter's are. On the
// thread that plays the main thread for JavaNativeFoundation's fake:
void onJnfMainThreadWaiting(void (^work)(void));
// On GNUstep's own main thread, offered in AWT's mode alone, which that
// thread must be serving (serveAwtModeWhile):
void onAppKitMainThreadWaiting(void (^work)(void));
// Called on GNUstep's main thread: runs `work` on a thread of its own while
// this one runs its run loop in AWT's mode alone, as AWT has the AppKit main
// thread do while a Java thread waits, and returns when `work` has.
void serveAwtModeWhile(const std::function<void()>& work);

#ifdef FRAMELAYER_JNF
// On the main thread of the variant the program is built for.
inline bool onVariantMainThread(const Touch& touch) {
  return FRAMELAYER_JNF ? touch.onMainThread : touch.onAppKitMainThread;
}
inline void onVariantMainThreadWaiting(void (^work)(void)) {
  if (FRAMELAYER_JNF) {
    onJnfMainThreadWaiting(work);
  } else {
    onAppKitMainThreadWaiting(work);
  }
}
#endif

// The message of the java.lang.RuntimeException that JavaNativeFoundation
// throws for an exception other than a Java one, given that one's reason as
// %@ writes it ("(null)" for nil).
std::string runtimeExceptionMessage(const std::string& reason);

struct Frameworks {
  // JavaNativeFoundation
  bool nullToken = false;  // JNFNativeMethodEnter gives null and opens no scope
  int scopesOpened = 0;
  int scopesClosed = 0;
  int nullTokensClosed = 0;  // JNFNativeMethodExit given null
  // Runs on the calling thread as a block is handed to the main thread; a
  // test may raise an NSException here. With public API the hand-over is
  // Foundation's performSelectorOnMainThread:withObject:waitUntilDone:modes:,
  // which the fakes watch as they do JNFRunLoop's. mainThreadRuns counts
  // the waited hand-overs that returned, also those made on the main thread.
  std::function<void()> beforeMainThread;
  int mainThreadRuns = 0;
  // A touch of this name ("setHidden:", ...) on the main thread raises an
  // NSException there, after it was recorded.
  std::string raiseOnMainThreadAt;

  // Core Animation
  std::vector<Touch> touches;

  // Core Foundation: CFDataCreate gives null, as when memory runs out.
  bool failDataCreate = false;
};

Frameworks& frameworks();
// A fresh Frameworks; objects still alive stay counted. The first also
// starts watching Foundation's performSelectorOnMainThread.
void reset();

// The calling thread is the one that plays the AppKit main thread.
bool onMainThread();
void recordTouch(const char* what);

// Raises an NSException named FakeFailure with this reason; with a null
// one, an exception whose reason stays nil, as Apple's Foundation keeps it
// (GNUstep's would give a reason of its own).
[[noreturn]] void raiseFailure(const char* reason);

// Core Foundation and Core Graphics objects alive now (data objects,
// providers, colour spaces, images) and layers.
int liveObjects();

struct ImageInfo {
  size_t width, height, bitsPerComponent, bitsPerPixel, bytesPerRow;
  CGBitmapInfo bitmapInfo;
  bool deviceRgb;
  bool hasDecode;
  bool interpolates;
  CGColorRenderingIntent intent;
  std::vector<uint8_t> data;  // the bytes of the provider's data object
};
// False when `contents` is not an image.
bool imageInfo(id contents, ImageInfo* info);

struct Rgba {
  int red, green, blue, alpha;
  bool operator==(const Rgba& o) const {
    return red == o.red && green == o.green && blue == o.blue && alpha == o.alpha;
  }
};
// The pixel at column x, row y (row 0 on top), decoded from the image's
// bytes by its bitmap info as Core Graphics reads it. False when the image
// has no such pixel, its data ends before it, or its layout is not one of 8
// bits per component in RGB with or without alpha.
bool pixel(id contents, size_t x, size_t y, Rgba* out);

}  // namespace macfake
