// The probe's one native, as the JVM calls it: declared by javac from the
// Java class, so the tests call what the Java side declares.
#pragma once

#include <jni.h>

#include "com_lullwatch_windows_WindowsSlumbercall.h"

using ProbeNative = decltype(&Java_com_lullwatch_windows_WindowsSlumbercall_nativeIsWindowsAoAcDevice);
