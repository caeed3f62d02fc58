/* The Windows machine-dependent part of jni.h, for the mingw-w64 targets
 * (our JDK installs only the Linux one). Entry points use the standard-call
 * convention that 32-bit Windows JVMs call; on x64 the keyword is a no-op. */
#ifndef _JAVASOFT_JNI_MD_H_
#define _JAVASOFT_JNI_MD_H_

/* Each DLL's .def file names exactly the symbols the JVM looks up;
 * dllexport would add a second, differently decorated name. */
#define JNIEXPORT
#define JNIIMPORT
#define JNICALL __stdcall

typedef long jint;
typedef __int64 jlong;
typedef signed char jbyte;

#endif
