// Fake: the run loop's default mode.
#pragma once

#import <Foundation/NSString.h>

#ifdef __cplusplus
extern "C" {
#endif
extern NSString* const NSDefaultRunLoopMode;
#ifdef __cplusplus
}
#endif
