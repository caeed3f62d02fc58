/*
 * Turns volumebridge's natives into uniform NativeCall entries, so tests can loop over them. Each
 * entry carries the call as Java would write it, whether it goes through the session or the
 * device, whether it sets, and a lambda that runs the native with a null object and widens its
 * result to double. everyNative puts the mute setters first, then the level setters, then the four
 * getters.
 */
#include "volume_calls.h"

#include <cstdio>

#include "volumebridge_natives.h"

namespace {
// For example, ("setMasterVolumeLevelScalar", 0.5f) gives "setMasterVolumeLevelScalar(0.5)".
std::string withLevel(const char* name, jfloat level) {
  char text[64];
  std::snprintf(text, sizeof text, "%s(%g)", name, double(level));
  return text;
}

// The jboolean is printed as a number, so a mute of 1 gives "setMuteIAudioEndpointVolume(1)".
std::string withMute(const char* name, jboolean mute) {
  return std::string(name) + "(" + std::to_string(int(mute)) + ")";
}
}  // namespace

// The level is captured by value, so each entry keeps its own argument. The device entry comes
// before the session one.
std::vector<NativeCall> levelSetters(jfloat level) {
  const AudioManagerNatives& n = AudioManagerNatives::get();
  return {{withLevel("setMasterVolumeLevelScalar", level), false, true,
           [&n, level](JNIEnv* env) { return double(n.setMasterVolumeLevelScalar(env, nullptr, level)); }},
          {withLevel("setMasterVolumeISimpleAudioVolume", level), true, true,
           [&n, level](JNIEnv* env) { return double(n.setMasterVolumeISimpleAudioVolume(env, nullptr, level)); }}};
}

std::vector<NativeCall> muteSetters(jboolean mute) {
  const AudioManagerNatives& n = AudioManagerNatives::get();
  return {{withMute("setMuteIAudioEndpointVolume", mute), false, true,
           [&n, mute](JNIEnv* env) { return double(n.setMuteIAudioEndpointVolume(env, nullptr, mute)); }},
          {withMute("setMuteISimpleAudioVolume", mute), true, true,
           [&n, mute](JNIEnv* env) { return double(n.setMuteISimpleAudioVolume(env, nullptr, mute)); }}};
}

std::vector<NativeCall> everyNative(jboolean mute, jfloat level) {
  const AudioManagerNatives& n = AudioManagerNatives::get();
  std::vector<NativeCall> calls = muteSetters(mute);
  // Copies the level setters out of the temporary vector, after the mute setters.
  for (NativeCall& c : levelSetters(level)) calls.push_back(c);
  calls.push_back({"getMuteIAudioEndpointVolume()", false, false,
                   [&n](JNIEnv* env) { return double(n.getMuteIAudioEndpointVolume(env, nullptr)); }});
  calls.push_back({"getMasterVolumeLevelScalar()", false, false,
                   [&n](JNIEnv* env) { return double(n.getMasterVolumeLevelScalar(env, nullptr)); }});
  calls.push_back({"getMuteISimpleAudioVolume()", true, false,
                   [&n](JNIEnv* env) { return double(n.getMuteISimpleAudioVolume(env, nullptr)); }});
  calls.push_back({"getMasterVolumeISimpleAudioVolume()", true, false,
                   [&n](JNIEnv* env) { return double(n.getMasterVolumeISimpleAudioVolume(env, nullptr)); }});
  return calls;
}
