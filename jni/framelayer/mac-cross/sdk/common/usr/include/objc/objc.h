// Fake: the Apple Objective-C runtime's basic types, as libobjc's
// <objc/objc.h> declares them for x86-64 and arm64 macOS.
#pragma once

typedef struct objc_class* Class;
typedef struct objc_object {
  Class isa;
} * id;
typedef struct objc_selector* SEL;

// On x86-64 macOS BOOL is a signed char, not C's bool; on arm64 it is bool.
#if defined(__arm64__)
typedef bool BOOL;
#else
typedef signed char BOOL;
#endif
#define YES ((BOOL)1)
#define NO ((BOOL)0)

#ifndef nil
#ifdef __cplusplus
#define nil __null
#else
#define nil ((void*)0)
#endif
#endif
