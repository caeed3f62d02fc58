// Stand-in: the part of Core Foundation the macOS painter uses. Only
// declares; the framework's library is CoreFoundation.tbd beside this folder.
#pragma once

#include <stdint.h>

typedef signed long CFIndex;
typedef uint8_t UInt8;
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFData* CFDataRef;

#ifdef __cplusplus
extern "C" {
#endif

extern const CFAllocatorRef kCFAllocatorDefault;  // null: the default allocator

// A new data object holding a copy of `length` bytes, or null.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
const UInt8* CFDataGetBytePtr(CFDataRef data);
CFIndex CFDataGetLength(CFDataRef data);

CFTypeRef CFRetain(CFTypeRef object);
// As on a Mac, null is not accepted: the process ends.
void CFRelease(CFTypeRef object);

#ifdef __cplusplus
}
#endif
