// Stand-in: the part of AppKit the macOS painter uses, the run-loop modes
// of a modal panel and of event tracking. Only declares; the framework's
// library is AppKit.tbd beside this folder.
#pragma once

#import <Foundation/Foundation.h>

#ifdef __cplusplus
extern "C" {
#endif

extern NSString* const NSModalPanelRunLoopMode;
extern NSString* const NSEventTrackingRunLoopMode;

#ifdef __cplusplus
}
#endif
