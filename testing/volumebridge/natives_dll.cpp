// The natives as a JVM finds them: by name, in the built volumebridge.dll
// (VOLUMEBRIDGE_DLL names it).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "volume_natives.h"

namespace {
// Looks up an export by its exact name and converts it through void* to F. F is the member's own
// function-pointer type. A missing export prints its name and ends the process with status 1.
template <typename F>
F find(HMODULE dll, const char* name) {
  FARPROC p = GetProcAddress(dll, name);
  if (!p) {
    std::fprintf(stderr, "volumebridge.dll does not export %s\n", name);
    std::exit(1);
  }
  return reinterpret_cast<F>(reinterpret_cast<void*>(p));
}
}  // namespace

const VolumeNatives& volumeNatives() {
  // The lambda runs once, on the first call, and its result initializes the static. The loaded
  // module is never freed in this code, so the pointers stay valid for the life of the process.
  static const VolumeNatives natives = [] {
    const char* env = std::getenv("VOLUMEBRIDGE_DLL");
    // Without VOLUMEBRIDGE_DLL, the bare name is passed, and LoadLibraryA searches its usual
    // directories for it.
    std::string path = env ? env : "volumebridge.dll";
    // The empty check guards path[0]. For example, "/build/volumebridge.dll" becomes
    // "Z:/build/volumebridge.dll".
    if (!path.empty() && path[0] == '/') path = "Z:" + path;  // a Unix path, as Wine sees it
    HMODULE dll = LoadLibraryA(path.c_str());
    if (!dll) {
      std::fprintf(stderr, "cannot load %s (error %lu)\n", path.c_str(), GetLastError());
      // Status 1 is also what find uses, so neither a missing library nor a missing export lets a
      // test run.
      std::exit(1);
    }
    // Each decltype names a member's exact pointer type, so find returns precisely that signature.
    // The entries are positional and must follow the member order of VolumeNatives.
    return VolumeNatives{
        find<decltype(VolumeNatives::setMuteIAudioEndpointVolume)>(
            dll, "Java_android_media_AudioManager_setMuteIAudioEndpointVolume"),
        find<decltype(VolumeNatives::getMuteIAudioEndpointVolume)>(
            dll, "Java_android_media_AudioManager_getMuteIAudioEndpointVolume"),
        find<decltype(VolumeNatives::setMasterVolumeLevelScalar)>(
            dll, "Java_android_media_AudioManager_setMasterVolumeLevelScalar"),
        find<decltype(VolumeNatives::getMasterVolumeLevelScalar)>(
            dll, "Java_android_media_AudioManager_getMasterVolumeLevelScalar"),
        find<decltype(VolumeNatives::setMuteISimpleAudioVolume)>(
            dll, "Java_android_media_AudioManager_setMuteISimpleAudioVolume"),
        find<decltype(VolumeNatives::getMuteISimpleAudioVolume)>(
            dll, "Java_android_media_AudioManager_getMuteISimpleAudioVolume"),
        find<decltype(VolumeNatives::setMasterVolumeISimpleAudioVolume)>(
            dll, "Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume"),
        find<decltype(VolumeNatives::getMasterVolumeISimpleAudioVolume)>(
            dll, "Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume")};
  }();
  return natives;
}
