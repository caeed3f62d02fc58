// Fake: the part of Foundation that the macOS painter and the framework
// headers it includes use, for the Apple Objective-C runtime. Only declares;
// the framework's library is Foundation.tbd beside this folder.
#pragma once

#import <Foundation/NSObjCRuntime.h>
#import <Foundation/NSObject.h>
#import <Foundation/NSString.h>
#import <Foundation/NSException.h>
#import <Foundation/NSArray.h>
#import <Foundation/NSAutoreleasePool.h>
#import <Foundation/NSRunLoop.h>
#import <Foundation/NSThread.h>
