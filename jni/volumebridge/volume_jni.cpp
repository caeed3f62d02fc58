// JNI bridge of android.media.AudioManager: the master volume and mute of the
// default playback device (IAudioEndpointVolume) and of this process's own
// audio session on it (ISimpleAudioVolume), over Core Audio. Every call
// initialises COM, obtains its objects afresh and gives all of them back
// before it returns; nothing is kept between calls.
#include <jni.h>

#include "android_media_AudioManager.h"  // the Java declarations, from javac -h

#include <windows.h>
// The SDK's Core Audio GUIDs are defined in this unit.
#include <initguid.h>
#include <mmdeviceapi.h>
#include <endpointvolume.h>
#include <audiopolicy.h>

namespace {

constexpr jint kDelivered = 1;  // a set reached the volume control
constexpr jint kFailed = -1;
constexpr jfloat kFailedLevel = -1.0f;

// Two ordered comparisons: both ends, -0.0 and NaN are handed on.
bool outOfRange(jfloat level) { return level < 0.0f || level > 1.0f; }

// COM on the calling thread for the length of one call. On a thread already
// in the multithreaded apartment CoInitialize fails (RPC_E_CHANGED_MODE) and
// the call runs in that apartment; only this call's own successful
// initialisation (S_OK or S_FALSE) is undone.
class ComScope {
 public:
  ComScope() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;

 private:
  const bool initialized_;
};

// The default playback device's interface `iid` into `activated`, or a
// negative HRESULT. Each object is released as soon as the next one has been
// asked for, so a failure leaves nothing to release.
HRESULT activateDefaultEndpoint(REFIID iid, void** activated) {
  IMMDeviceEnumerator* deviceEnumerator = nullptr;
  HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER, IID_IMMDeviceEnumerator,
                                reinterpret_cast<void**>(&deviceEnumerator));
  if (FAILED(hr)) return hr;

  IMMDevice* defaultDevice = nullptr;
  hr = deviceEnumerator->GetDefaultAudioEndpoint(eRender, eConsole, &defaultDevice);
  deviceEnumerator->Release();
  deviceEnumerator = nullptr;
  if (FAILED(hr)) return hr;

  *activated = nullptr;
  hr = defaultDevice->Activate(iid, CLSCTX_INPROC_SERVER, nullptr, activated);
  defaultDevice->Release();
  defaultDevice = nullptr;
  return hr;
}

HRESULT activateEndpointVolume(IAudioEndpointVolume** endpointVolume) {
  return activateDefaultEndpoint(IID_IAudioEndpointVolume, reinterpret_cast<void**>(endpointVolume));
}

// The volume control of this process's default audio session (GUID_NULL, not
// cross-process) on the default playback device.
HRESULT activateSessionVolume(ISimpleAudioVolume** simpleAudioVolume) {
  IAudioSessionManager* audioSessionManager = nullptr;
  HRESULT hr = activateDefaultEndpoint(IID_IAudioSessionManager, reinterpret_cast<void**>(&audioSessionManager));
  if (FAILED(hr)) return hr;

  *simpleAudioVolume = nullptr;
  hr = audioSessionManager->GetSimpleAudioVolume(&GUID_NULL, FALSE, simpleAudioVolume);
  audioSessionManager->Release();
  audioSessionManager = nullptr;
  return hr;
}

}  // namespace

// A setter's HRESULT is not looked at: 1 means the request was delivered,
// not that the platform took it. A getter whose query fails reports the
// failure value rather than a state the platform never stored.
extern "C" {

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMuteIAudioEndpointVolume(JNIEnv*, jobject, jboolean mute) {
  ComScope com;
  IAudioEndpointVolume* endpointVolume = nullptr;
  if (FAILED(activateEndpointVolume(&endpointVolume))) return kFailed;
  endpointVolume->SetMute(mute ? TRUE : FALSE, nullptr);
  endpointVolume->Release();
  endpointVolume = nullptr;
  return kDelivered;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_getMuteIAudioEndpointVolume(JNIEnv*, jobject) {
  ComScope com;
  IAudioEndpointVolume* endpointVolume = nullptr;
  if (FAILED(activateEndpointVolume(&endpointVolume))) return kFailed;
  BOOL muteState = FALSE;
  const HRESULT queried = endpointVolume->GetMute(&muteState);
  endpointVolume->Release();
  endpointVolume = nullptr;
  return SUCCEEDED(queried) ? jint(muteState) : kFailed;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMasterVolumeLevelScalar(JNIEnv*, jobject, jfloat level) {
  if (outOfRange(level)) return kFailed;
  ComScope com;
  IAudioEndpointVolume* endpointVolume = nullptr;
  if (FAILED(activateEndpointVolume(&endpointVolume))) return kFailed;
  endpointVolume->SetMasterVolumeLevelScalar(level, nullptr);
  endpointVolume->Release();
  endpointVolume = nullptr;
  return kDelivered;
}

JNIEXPORT jfloat JNICALL Java_android_media_AudioManager_getMasterVolumeLevelScalar(JNIEnv*, jobject) {
  ComScope com;
  IAudioEndpointVolume* endpointVolume = nullptr;
  if (FAILED(activateEndpointVolume(&endpointVolume))) return kFailedLevel;
  float level = 0.0f;
  const HRESULT queried = endpointVolume->GetMasterVolumeLevelScalar(&level);
  endpointVolume->Release();
  endpointVolume = nullptr;
  return SUCCEEDED(queried) ? level : kFailedLevel;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMuteISimpleAudioVolume(JNIEnv*, jobject, jboolean mute) {
  ComScope com;
  ISimpleAudioVolume* simpleAudioVolume = nullptr;
  if (FAILED(activateSessionVolume(&simpleAudioVolume))) return kFailed;
  simpleAudioVolume->SetMute(mute ? TRUE : FALSE, nullptr);
  simpleAudioVolume->Release();
  simpleAudioVolume = nullptr;
  return kDelivered;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_getMuteISimpleAudioVolume(JNIEnv*, jobject) {
  ComScope com;
  ISimpleAudioVolume* simpleAudioVolume = nullptr;
  if (FAILED(activateSessionVolume(&simpleAudioVolume))) return kFailed;
  BOOL muteState = FALSE;
  const HRESULT queried = simpleAudioVolume->GetMute(&muteState);
  simpleAudioVolume->Release();
  simpleAudioVolume = nullptr;
  return SUCCEEDED(queried) ? jint(muteState) : kFailed;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume(JNIEnv*, jobject,
                                                                                         jfloat level) {
  if (outOfRange(level)) return kFailed;
  ComScope com;
  ISimpleAudioVolume* simpleAudioVolume = nullptr;
  if (FAILED(activateSessionVolume(&simpleAudioVolume))) return kFailed;
  simpleAudioVolume->SetMasterVolume(level, nullptr);
  simpleAudioVolume->Release();
  simpleAudioVolume = nullptr;
  return kDelivered;
}

JNIEXPORT jfloat JNICALL Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume(JNIEnv*, jobject) {
  ComScope com;
  ISimpleAudioVolume* simpleAudioVolume = nullptr;
  if (FAILED(activateSessionVolume(&simpleAudioVolume))) return kFailedLevel;
  float level = 0.0f;
  const HRESULT queried = simpleAudioVolume->GetMasterVolume(&level);
  simpleAudioVolume->Release();
  simpleAudioVolume = nullptr;
  return SUCCEEDED(queried) ? level : kFailedLevel;
}

}  // extern "C"
