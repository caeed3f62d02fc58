// The natives linked in from volume_jni itself.
#include "volume_natives.h"

extern "C" {
// Declared with C linkage so they name the unmangled symbols of volume_jni. Each signature must
// match its VolumeNatives member, or the initializer below fails to compile.
jint JNICALL Java_android_media_AudioManager_setMuteIAudioEndpointVolume(JNIEnv*, jobject, jboolean);
jint JNICALL Java_android_media_AudioManager_getMuteIAudioEndpointVolume(JNIEnv*, jobject);
jint JNICALL Java_android_media_AudioManager_setMasterVolumeLevelScalar(JNIEnv*, jobject, jfloat);
jfloat JNICALL Java_android_media_AudioManager_getMasterVolumeLevelScalar(JNIEnv*, jobject);
jint JNICALL Java_android_media_AudioManager_setMuteISimpleAudioVolume(JNIEnv*, jobject, jboolean);
jint JNICALL Java_android_media_AudioManager_getMuteISimpleAudioVolume(JNIEnv*, jobject);
jint JNICALL Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume(JNIEnv*, jobject, jfloat);
jfloat JNICALL Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume(JNIEnv*, jobject);
}

const VolumeNatives& volumeNatives() {
  // The table is built once. It runs in member order: the endpoint mute, the endpoint level, the
  // session mute, then the session level, each setter before its getter.
  static const VolumeNatives natives{
      Java_android_media_AudioManager_setMuteIAudioEndpointVolume,
      Java_android_media_AudioManager_getMuteIAudioEndpointVolume,
      Java_android_media_AudioManager_setMasterVolumeLevelScalar,
      Java_android_media_AudioManager_getMasterVolumeLevelScalar,
      Java_android_media_AudioManager_setMuteISimpleAudioVolume,
      Java_android_media_AudioManager_getMuteISimpleAudioVolume,
      Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume,
      Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume};
  // The other natives_dll.cpp defines the same function, so a test program links exactly one of
  // the two and chooses between the direct natives and the DLL's exports.
  return natives;
}
