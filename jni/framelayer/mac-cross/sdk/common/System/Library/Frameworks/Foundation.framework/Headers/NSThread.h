// Fake: handing a message to the main thread, in given run-loop modes.
#pragma once

#import <Foundation/NSObject.h>

@class NSArray;

@interface NSObject (NSThreadPerformAdditions)
- (void)performSelectorOnMainThread:(SEL)selector withObject:(id)argument waitUntilDone:(BOOL)wait modes:(NSArray*)modes;
@end
