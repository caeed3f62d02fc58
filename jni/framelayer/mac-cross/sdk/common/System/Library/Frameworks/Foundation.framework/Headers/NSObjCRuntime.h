// Fake: Foundation's basic types for 64-bit macOS.
#pragma once

#include <objc/objc.h>

typedef long NSInteger;
typedef unsigned long NSUInteger;

// Core Graphics' CGBase.h names CGFloat on a Mac; the fake Core Graphics
// header takes it from Foundation, as GNUstep's Foundation names it too.
#ifndef CGFLOAT_DEFINED
typedef double CGFloat;
#define CGFLOAT_DEFINED 1
#endif
