// Stand-in AppKit: its run-loop modes, under the names AppKit gives them.
#import <AppKit/AppKit.h>

NSString* const NSModalPanelRunLoopMode = @"NSModalPanelRunLoopMode";
NSString* const NSEventTrackingRunLoopMode = @"NSEventTrackingRunLoopMode";
