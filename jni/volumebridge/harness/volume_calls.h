// volumebridge's natives as tables of calls, for tests that run each of them
// alike.
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

// One native with its argument, for tables: the result is widened to double,
// which holds every jint and jfloat exactly (-1 and -1.0 compare alike).
struct NativeCall {
  std::string name;  // as written in Java, e.g. "setMasterVolumeLevelScalar(0.5)"
  bool session;      // acts on the process's audio session, not the device
  bool setter;
  std::function<double(JNIEnv*)> run;
};

// All eight natives, the setters given `mute` and `level`.
std::vector<NativeCall> everyNative(jboolean mute, jfloat level);
// The two level setters given `level`, and the two mute setters given `mute`.
std::vector<NativeCall> levelSetters(jfloat level);
std::vector<NativeCall> muteSetters(jboolean mute);
