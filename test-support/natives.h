// A natives table: the natives of one Java class that one library
// implements, for the programs that call them (tests, fuzzing harnesses,
// soak, bench and demo programs). Each library lists its natives once, in
// jni/<library>/harness/<library>_natives.h:
//
//   #define AUDIO_CODEC_NATIVES(native) native(com_lullwatch_AudioCodec, open) ...
//   LULLWATCH_NATIVES_TABLE(AudioCodecNatives, AUDIO_CODEC_NATIVES)
//
// and a program calls AudioCodecNatives::get().open(env, cls). Every entry
// is typed from the JNI header javac makes of the Java class, so a program
// calls a native as Java declares it. How the table is filled is the
// program's choice, made by the natives target it links (lullwatch_natives
// in build-tools/cmake/library-targets.cmake):
//   <library>.natives.linked  the library's own code, which the program
//                             compiles or links;
//   <library>.natives.dll     by name from the built DLL that <LIBRARY>_DLL
//                             names, found as a JVM finds it (built_dll.h):
//                             the very file of the release (Windows).
#pragma once

#include <jni.h>

#define LULLWATCH_NATIVE_ENTRY(cls, method) decltype(&Java_##cls##_##method) method;

#ifdef LULLWATCH_NATIVES_DLL  // the environment variable that names the DLL
#include "built_dll.h"
#define LULLWATCH_NATIVE_FILL(cls, method) \
  builtDllExport<decltype(&Java_##cls##_##method)>(LULLWATCH_NATIVES_DLL, "Java_" #cls "_" #method),
#else
#define LULLWATCH_NATIVE_FILL(cls, method) &Java_##cls##_##method,
#endif

// The table type; get() fills the one table on first use (a DLL that cannot
// be loaded, or lacks a native, ends the program with a message).
#define LULLWATCH_NATIVES_TABLE(Table, NATIVES)                  \
  struct Table {                                                 \
    NATIVES(LULLWATCH_NATIVE_ENTRY)                              \
    static const Table& get() {                                  \
      static const Table natives{NATIVES(LULLWATCH_NATIVE_FILL)}; \
      return natives;                                            \
    }                                                            \
  };
