// Fake: the part of NSString that exceptions carry, and the formatting
// that makes a message of a reason.
#pragma once

#import <Foundation/NSObject.h>

@interface NSString : NSObject
+ (instancetype)stringWithFormat:(NSString*)format, ...;
- (NSUInteger)length;
- (const char*)UTF8String;
@end
