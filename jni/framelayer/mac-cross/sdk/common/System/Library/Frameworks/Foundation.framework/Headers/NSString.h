// Stand-in: the part of NSString that exceptions carry.
#pragma once

#import <Foundation/NSObject.h>

@interface NSString : NSObject
- (NSUInteger)length;
- (const char*)UTF8String;
@end
