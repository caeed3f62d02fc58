/* The control side of the test jawt.dll (test_jawt.cpp): what the Windows
 * test programs, the benchmark and the demo use to set up the drawing surface
 * that JAWT_GetAWT hands out, and to read back what was done with it. */
#ifndef LULLWATCH_TEST_JAWT_H
#define LULLWATCH_TEST_JAWT_H

#include <windows.h>

#include <jni.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct JawtTestSetup {
    JNIEnv* env;          /* the environment JAWT must be given */
    jobject target;       /* the component whose surface is asked for */
    int width, height;    /* the device context's DIB section, 32 bits per pixel */
    DWORD background;     /* 0x00RRGGBB: every pixel of the DIB section */
    int stretchMode;      /* the device context's stretch mode before the call */
    jboolean getAwtFails; /* JAWT_GetAWT returns JNI_FALSE */
    jboolean noSurface;   /* GetDrawingSurface returns null */
    jint lockResult;      /* what the surface's Lock returns */
    jboolean noInfo;      /* GetDrawingSurfaceInfo returns null */
    const char* raiseIn;  /* the JAWT call (as recorded) that, doing its job as
                             usual, leaves a java.lang.IllegalStateException
                             pending through the JNIEnv, as a JVM's JAWT can;
                             null for none */
    jboolean quiet;       /* record nothing (for the benchmark) */
} JawtTestSetup;

#ifdef __cplusplus
/* The usual surface: a width x height DIB section of background, handed out
 * for target through env; a program changes what else it needs, then calls
 * JawtTest_Setup. */
inline JawtTestSetup JawtTest_Surface(JNIEnv* env, jobject target, int width, int height, DWORD background = 0) {
    JawtTestSetup setup = {};
    setup.env = env;
    setup.target = target;
    setup.width = width;
    setup.height = height;
    setup.background = background;
    return setup;
}
#endif

/* A fresh surface state and an empty record; the DIB section is (re)made and
 * filled with the background. */
void JawtTest_Setup(const JawtTestSetup* setup);

/* The memory device context the surface hands out, and its pixels after a
 * GdiFlush: row 0 on top, each pixel 0x00RRGGBB. */
HDC JawtTest_Hdc(void);
const DWORD* JawtTest_Pixels(void);

/* The calls made since the setup, in order: the name of each JAWT function,
 * followed by ": " and what was wrong when the call breaks a rule of JAWT
 * (a foreign surface or information, a version other than 1.3, an unlocked
 * surface queried, ...). Others may add their own lines. */
int JawtTest_CallCount(void);
const char* JawtTest_Call(int index);
void JawtTest_Record(const char* call);

/* Whether everything handed out was given back: the surface freed, its lock
 * released, its information freed. */
jboolean JawtTest_AllGivenBack(void);

#ifdef __cplusplus
}
#endif

#endif
