/* The Windows machine-dependent part of jawt.h, for the mingw-w64 targets
 * (our JDK installs only the X11 one). It holds what framepainter relies on:
 * the Win32 drawing-surface information that the platformInfo of a
 * JAWT_DrawingSurfaceInfo points to. The record is laid out as a Windows Java
 * runtime hands it out: first what is drawn on (a window for an on-screen
 * component; an off-screen bitmap or its bits otherwise), then the device
 * context to draw with, then the palette. The painter reads only hdc. */
#ifndef _JAVASOFT_JAWT_MD_H_
#define _JAVASOFT_JAWT_MD_H_

#include <windows.h>

#include "jawt.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct jawt_Win32DrawingSurfaceInfo {
    union {
        HWND hwnd;
        HBITMAP hbitmap;
        void* pbits;
    };
    /* Valid while the surface is locked. */
    HDC hdc;
    HPALETTE hpalette;
} JAWT_Win32DrawingSurfaceInfo;

#ifdef __cplusplus
}
#endif

#endif
