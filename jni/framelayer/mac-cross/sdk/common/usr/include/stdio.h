// Fake: <stdio.h> of the macOS SDK, as far as <jni.h> and libc++'s
// wrappers reach it. Nothing here is called by the painter.
#pragma once

#include <stddef.h>

typedef struct __sFILE FILE;
