// The probe's one native, as the JVM calls it.
#pragma once

#include <jni.h>

using ProbeNative = jboolean(JNICALL*)(JNIEnv*, jobject);

extern "C" jboolean JNICALL Java_com_lullwatch_windows_WindowsSlumbercall_nativeIsWindowsAoAcDevice(JNIEnv*, jobject);
