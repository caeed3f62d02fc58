// volumebridge's natives: those of android.media.AudioManager.
#pragma once

#include "android_media_AudioManager.h"  // the natives as Java declares them
#include "natives.h"

// An X-macro: each native is passed to the macro `native` as its Java class prefix and method
// name, giving eight entries.
#define AUDIO_MANAGER_NATIVES(native)                                 \
  native(android_media_AudioManager, setMuteIAudioEndpointVolume)       \
  native(android_media_AudioManager, getMuteIAudioEndpointVolume)       \
  native(android_media_AudioManager, setMasterVolumeLevelScalar)        \
  native(android_media_AudioManager, getMasterVolumeLevelScalar)        \
  native(android_media_AudioManager, setMuteISimpleAudioVolume)         \
  native(android_media_AudioManager, getMuteISimpleAudioVolume)         \
  native(android_media_AudioManager, setMasterVolumeISimpleAudioVolume) \
  native(android_media_AudioManager, getMasterVolumeISimpleAudioVolume)
// AudioManagerNatives, which the harness reaches through AudioManagerNatives::get(), is generated
// from this list.
LULLWATCH_NATIVES_TABLE(AudioManagerNatives, AUDIO_MANAGER_NATIVES)
