// The natives linked in from volume_jni itself.
#include "volume_natives.h"

// The same table, filled straight from the linked functions and built once on the first call.
// Because this is an aggregate initialiser, the entries must keep VolumeNatives's member order.
const VolumeNatives& volumeNatives() {
  static const VolumeNatives natives{
      Java_android_media_AudioManager_setMuteIAudioEndpointVolume,
      Java_android_media_AudioManager_getMuteIAudioEndpointVolume,
      Java_android_media_AudioManager_setMasterVolumeLevelScalar,
      Java_android_media_AudioManager_getMasterVolumeLevelScalar,
      Java_android_media_AudioManager_setMuteISimpleAudioVolume,
      Java_android_media_AudioManager_getMuteISimpleAudioVolume,
      Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume,
      Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume};
  return natives;
}
