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

#include "com_guards.h"

namespace {

using volumebridge::ComRef;
using volumebridge::ComScope;

constexpr jint kDelivered = 1;  // a set reached the volume control
constexpr jint kFailed = -1;
constexpr jfloat kFailedLevel = -1.0f;

// Two ordered comparisons: both ends, -0.0 and NaN are handed on.
bool outOfRange(jfloat level) { return level < 0.0f || level > 1.0f; }

// The default playback device's interface `iid` into `activated`, or a
// negative HRESULT. Each object is released as soon as the next one has been
// asked for, before that request's HRESULT is looked at, so a failure leaves
// nothing to release.
template <typename Interface>
HRESULT activateDefaultEndpoint(REFIID iid, ComRef<Interface>& activated) {
  ComRef<IMMDeviceEnumerator> deviceEnumerator;
  HRESULT hr = CoCreateInstance(CLSID_MMDeviceEnumerator, nullptr, CLSCTX_INPROC_SERVER, IID_IMMDeviceEnumerator,
                                deviceEnumerator.outVoid());
  if (FAILED(hr)) return hr;

  ComRef<IMMDevice> defaultDevice;
  hr = deviceEnumerator->GetDefaultAudioEndpoint(eRender, eConsole, defaultDevice.out());
  deviceEnumerator.release();
  if (FAILED(hr)) return hr;

  hr = defaultDevice->Activate(iid, CLSCTX_INPROC_SERVER, nullptr, activated.outVoid());
  defaultDevice.release();
  return hr;
}

HRESULT activateEndpointVolume(ComRef<IAudioEndpointVolume>& endpointVolume) {
  return activateDefaultEndpoint(IID_IAudioEndpointVolume, endpointVolume);
}

// The volume control of this process's default audio session (GUID_NULL, not
// cross-process) on the default playback device.
HRESULT activateSessionVolume(ComRef<ISimpleAudioVolume>& simpleAudioVolume) {
  ComRef<IAudioSessionManager> audioSessionManager;
  HRESULT hr = activateDefaultEndpoint(IID_IAudioSessionManager, audioSessionManager);
  if (FAILED(hr)) return hr;

  hr = audioSessionManager->GetSimpleAudioVolume(&GUID_NULL, FALSE, simpleAudioVolume.out());
  audioSessionManager.release();
  return hr;
}

}  // namespace

// A setter's HRESULT is not looked at: 1 means the request was delivered,
// not that the platform took it. A getter whose query fails reports the
// failure value rather than a state the platform never stored. The volume
// control is released on the way out, before COM is uninitialised: its
// guard is declared after the COM scope.
extern "C" {

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMuteIAudioEndpointVolume(JNIEnv*, jobject, jboolean mute) {
  ComScope com;
  ComRef<IAudioEndpointVolume> endpointVolume;
  if (FAILED(activateEndpointVolume(endpointVolume))) return kFailed;
  endpointVolume->SetMute(mute ? TRUE : FALSE, nullptr);
  return kDelivered;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_getMuteIAudioEndpointVolume(JNIEnv*, jobject) {
  ComScope com;
  ComRef<IAudioEndpointVolume> endpointVolume;
  if (FAILED(activateEndpointVolume(endpointVolume))) return kFailed;
  BOOL muteState = FALSE;
  const HRESULT queried = endpointVolume->GetMute(&muteState);
  return SUCCEEDED(queried) ? jint(muteState) : kFailed;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMasterVolumeLevelScalar(JNIEnv*, jobject, jfloat level) {
  if (outOfRange(level)) return kFailed;
  ComScope com;
  ComRef<IAudioEndpointVolume> endpointVolume;
  if (FAILED(activateEndpointVolume(endpointVolume))) return kFailed;
  endpointVolume->SetMasterVolumeLevelScalar(level, nullptr);
  return kDelivered;
}

JNIEXPORT jfloat JNICALL Java_android_media_AudioManager_getMasterVolumeLevelScalar(JNIEnv*, jobject) {
  ComScope com;
  ComRef<IAudioEndpointVolume> endpointVolume;
  if (FAILED(activateEndpointVolume(endpointVolume))) return kFailedLevel;
  float level = 0.0f;
  const HRESULT queried = endpointVolume->GetMasterVolumeLevelScalar(&level);
  return SUCCEEDED(queried) ? level : kFailedLevel;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMuteISimpleAudioVolume(JNIEnv*, jobject, jboolean mute) {
  ComScope com;
  ComRef<ISimpleAudioVolume> simpleAudioVolume;
  if (FAILED(activateSessionVolume(simpleAudioVolume))) return kFailed;
  simpleAudioVolume->SetMute(mute ? TRUE : FALSE, nullptr);
  return kDelivered;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_getMuteISimpleAudioVolume(JNIEnv*, jobject) {
  ComScope com;
  ComRef<ISimpleAudioVolume> simpleAudioVolume;
  if (FAILED(activateSessionVolume(simpleAudioVolume))) return kFailed;
  BOOL muteState = FALSE;
  const HRESULT queried = simpleAudioVolume->GetMute(&muteState);
  return SUCCEEDED(queried) ? jint(muteState) : kFailed;
}

JNIEXPORT jint JNICALL Java_android_media_AudioManager_setMasterVolumeISimpleAudioVolume(JNIEnv*, jobject,
                                                                                         jfloat level) {
  if (outOfRange(level)) return kFailed;
  ComScope com;
  ComRef<ISimpleAudioVolume> simpleAudioVolume;
  if (FAILED(activateSessionVolume(simpleAudioVolume))) return kFailed;
  simpleAudioVolume->SetMasterVolume(level, nullptr);
  return kDelivered;
}

JNIEXPORT jfloat JNICALL Java_android_media_AudioManager_getMasterVolumeISimpleAudioVolume(JNIEnv*, jobject) {
  ComScope com;
  ComRef<ISimpleAudioVolume> simpleAudioVolume;
  if (FAILED(activateSessionVolume(simpleAudioVolume))) return kFailedLevel;
  float level = 0.0f;
  const HRESULT queried = simpleAudioVolume->GetMasterVolume(&level);
  return SUCCEEDED(queried) ? level : kFailedLevel;
}

}  // extern "C"
