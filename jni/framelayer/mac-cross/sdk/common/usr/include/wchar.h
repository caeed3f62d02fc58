// Fake: <wchar.h> of the macOS SDK, as far as libc++'s wrappers reach it
// (<utility> needs mbstate_t, and libc++ wraps the search functions).
#pragma once

#include <stddef.h>

typedef union {
  char __mbstate8[128];
  long long _mbstateL;
} mbstate_t;

#ifdef __cplusplus
extern "C" {
#endif

wchar_t* wcschr(const wchar_t*, wchar_t);
wchar_t* wcspbrk(const wchar_t*, const wchar_t*);
wchar_t* wcsrchr(const wchar_t*, wchar_t);
wchar_t* wcsstr(const wchar_t*, const wchar_t*);
wchar_t* wmemchr(const wchar_t*, wchar_t, size_t);

#ifdef __cplusplus
}
#endif
