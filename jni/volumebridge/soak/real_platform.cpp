// Wine's real COM and Core Audio, reached through the built volumebridge.dll.
// With the ALSA null device there is a default playback device, so every
// chain reaches its operation. What Wine keeps of an object shows only in the
// process's memory and handles.
#include <windows.h>
#include <mmdeviceapi.h>
#include <audiopolicy.h>

#include "process_figures.h"
#include "soak_platform.h"

const char* platformName() { return "Wine's Core Audio through volumebridge.dll"; }
CallPlan arrangeNextCall(bool, std::uint32_t) { return {}; }
void afterCall() {}
bool reportPlatform() { return true; }

namespace {

// The session natives' chain as the soak program's own COM calls, every
// reference given back: what Wine keeps after it is Wine's.
bool sessionChain() {
  const HRESULT initialized = CoInitialize(nullptr);
  bool reached = false;
  IMMDeviceEnumerator* deviceEnumerator = nullptr;
  if (SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                 __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&deviceEnumerator)))) {
    IMMDevice* defaultDevice = nullptr;
    const HRESULT found = deviceEnumerator->GetDefaultAudioEndpoint(eRender, eConsole, &defaultDevice);
    deviceEnumerator->Release();
    if (SUCCEEDED(found)) {
      IAudioSessionManager* audioSessionManager = nullptr;
      const HRESULT activated = defaultDevice->Activate(__uuidof(IAudioSessionManager), CLSCTX_INPROC_SERVER,
                                                        nullptr, reinterpret_cast<void**>(&audioSessionManager));
      defaultDevice->Release();
      if (SUCCEEDED(activated)) {
        ISimpleAudioVolume* simpleAudioVolume = nullptr;
        const HRESULT got = audioSessionManager->GetSimpleAudioVolume(&GUID_NULL, FALSE, &simpleAudioVolume);
        audioSessionManager->Release();
        if (SUCCEEDED(got)) {
          float level = 0;
          reached = SUCCEEDED(simpleAudioVolume->GetMasterVolume(&level));
          simpleAudioVolume->Release();
        }
      }
    }
  }
  if (SUCCEEDED(initialized)) CoUninitialize();
  return reached;
}

}  // namespace

PlatformCost measurePlatformCost(int chains, Progress& progress) {
  constexpr int kWarmupChains = 500;
  progress.phase("session chains without volumebridge (the platform's own cost)", kWarmupChains + chains);
  for (int i = 0; i < kWarmupChains; ++i) sessionChain(), progress.step();
  const ProcessFigures before = processFigures();
  for (int i = 0; i < chains; ++i) {
    if (!sessionChain()) return {};
    progress.step();
  }
  const ProcessFigures after = processFigures();
  PlatformCost cost;
  cost.chains = chains;
  cost.workingSetPerChain = (double(after.workingSet) - double(before.workingSet)) / chains;
  cost.privateBytesPerChain = (double(after.privateBytes) - double(before.privateBytes)) / chains;
  return cost;
}
