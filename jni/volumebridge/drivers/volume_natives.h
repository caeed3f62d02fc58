// The eight natives of android.media.AudioManager, reached either by linking
// volume_jni directly or through the exports of a built volumebridge library.
#pragma once

#include <jni.h>

#include <functional>
#include <string>
#include <vector>

#include "android_media_AudioManager.h"  // the natives as Java declares them

struct VolumeNatives {
  decltype(&Java_android_media_AudioManager_setMuteIAudioEndpointVolume) setMuteIAudioEndpointVolume;
  decltype(&Java_android_media_AudioManager_getMuteIAudioEndpointVolume) getMuteIAudioEndpointVolume;
  decltype(&Java_android_media_AudioManager_setMasterVolumeLevelScalar) setMasterVolumeLevelScalar;
  decltype(&Java_android_media_AudioManager_getMasterVolumeLevelScalar) getMasterVolumeLevelScalar;
  decltype(&Java_android_media_AudioManager_setMuteISimpleAudioVolume) setMuteISimpleAudioVolume;
  decltype(&Java_android_media_AudioManager_getMuteISimpleAudioVolume) getMuteISimpleAudioVolume;
  decltype(&Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume) setMasterVolumeISimpleAudioVolume;
  decltype(&Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume) getMasterVolumeISimpleAudioVolume;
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
