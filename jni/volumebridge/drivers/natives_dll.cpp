// The natives as a JVM finds them: by name, in the built volumebridge.dll
// (VOLUMEBRIDGE_DLL names it).
#include "built_dll.h"
#include "volume_natives.h"

// Built once, on the first call, as a function-local static. builtDllExport fetches each member by
// its exported name from the library that VOLUMEBRIDGE_DLL names. The decltype of that member
// types each lookup, so every pointer carries the signature Java declares. The initialisers fill
// the aggregate in order, so they must follow VolumeNatives's member order.
const VolumeNatives& volumeNatives() {
  static const VolumeNatives natives{
      builtDllExport<decltype(VolumeNatives::setMuteIAudioEndpointVolume)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_setMuteIAudioEndpointVolume"),
      builtDllExport<decltype(VolumeNatives::getMuteIAudioEndpointVolume)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_getMuteIAudioEndpointVolume"),
      builtDllExport<decltype(VolumeNatives::setMasterVolumeLevelScalar)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_setMasterVolumeLevelScalar"),
      builtDllExport<decltype(VolumeNatives::getMasterVolumeLevelScalar)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_getMasterVolumeLevelScalar"),
      builtDllExport<decltype(VolumeNatives::setMuteISimpleAudioVolume)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_setMuteISimpleAudioVolume"),
      builtDllExport<decltype(VolumeNatives::getMuteISimpleAudioVolume)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_getMuteISimpleAudioVolume"),
      builtDllExport<decltype(VolumeNatives::setMasterVolumeISimpleAudioVolume)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume"),
      builtDllExport<decltype(VolumeNatives::getMasterVolumeISimpleAudioVolume)>(
          "VOLUMEBRIDGE_DLL", "Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume")};
  // The table lives for the rest of the program, so callers may keep the reference.
  return natives;
}
