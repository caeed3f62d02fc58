// Stand-in: the Apple Objective-C runtime's basic types, as libobjc's
// <objc/objc.h> declares them for x86-64 macOS.
#pragma once

typedef struct objc_class* Class;
typedef struct objc_object {
  Class isa;
} * id;
typedef struct objc_selector* SEL;

// On x86-64 macOS BOOL is a signed char, not C's bool.
typedef signed char BOOL;
#define YES ((BOOL)1)
#define NO ((BOOL)0)

#ifndef nil
#ifdef __cplusplus
#define nil __null
#else
#define nil ((void*)0)
#endif
#endif
