// Fake: making an NSArray of a few objects.
#pragma once

#import <Foundation/NSObject.h>

@interface NSArray : NSObject
+ (instancetype)arrayWithObjects:(id)firstObject, ... __attribute__((sentinel));
@end
