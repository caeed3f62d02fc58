// Fake: NSAutoreleasePool, for code with manual retain/release.
#pragma once

#import <Foundation/NSObject.h>

@interface NSAutoreleasePool : NSObject
- (void)drain;
@end
