// What the tests of the build with public Foundation and AppKit API have of
// their main (appkit_main.mm).
#pragma once

#import <Foundation/Foundation.h>

// AWT's private run-loop mode, the only one the main thread runs in.
extern NSString* const kAWTRunLoopMode;

// Runs the work on the main thread and returns when it has finished. Unlike
// the painter's hand-over, the stand-ins do not watch this one.
void onMainThreadWaiting(void (^work)(void));
