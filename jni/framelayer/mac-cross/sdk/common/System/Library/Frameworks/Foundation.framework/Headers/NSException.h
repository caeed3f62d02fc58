// Fake: NSException, the type Objective-C code throws and catches. The
// attribute gives it the exception type (OBJC_EHTYPE_$_NSException) that an
// @catch of it refers to.
#pragma once

#import <Foundation/NSObject.h>
#import <Foundation/NSString.h>

@class NSDictionary;

__attribute__((__objc_exception__))
@interface NSException : NSObject
- (instancetype)initWithName:(NSString*)name reason:(NSString*)reason userInfo:(NSDictionary*)userInfo;
- (NSString*)name;
- (NSString*)reason;
- (void)raise;
@end
