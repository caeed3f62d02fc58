// The eight natives of android.media.AudioManager, reached either by linking
// volume_jni directly or through the exports of a built volumebridge library.
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

struct VolumeNatives {
  jint(JNICALL* setMuteIAudioEndpointVolume)(JNIEnv*, jobject, jboolean);
  jint(JNICALL* getMuteIAudioEndpointVolume)(JNIEnv*, jobject);
  jint(JNICALL* setMasterVolumeLevelScalar)(JNIEnv*, jobject, jfloat);
  jfloat(JNICALL* getMasterVolumeLevelScalar)(JNIEnv*, jobject);
  jint(JNICALL* setMuteISimpleAudioVolume)(JNIEnv*, jobject, jboolean);
  jint(JNICALL* getMuteISimpleAudioVolume)(JNIEnv*, jobject);
  jint(JNICALL* setMasterVolumeISimpleAudioVolume)(JNIEnv*, jobject, jfloat);
  jfloat(JNICALL* getMasterVolumeISimpleAudioVolume)(JNIEnv*, jobject);
};

const VolumeNatives& volumeNatives();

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
