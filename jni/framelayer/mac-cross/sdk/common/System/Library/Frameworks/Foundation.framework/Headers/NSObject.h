// Fake: Foundation's NSObject is libobjc's.
#pragma once

#import <Foundation/NSObjCRuntime.h>
#import <objc/NSObject.h>
