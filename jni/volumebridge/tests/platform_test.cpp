// The built volumebridge.dll on the real COM and Core Audio of 64-bit Wine,
// with a default playback device (WithDevice) and without one
// (WithoutDevice); CTest runs each suite under the ALSA configuration that
// gives Wine that device or none.
//
// Wine keeps no volume or mute state from one activated object to the next,
// so a set here never reads back: round trips are proven on the recording
// fake. Here every call is made on a thread of its own in each apartment
// kind, and the thread's COM state is checked to be what it was before.
#include <gtest/gtest.h>

#include <windows.h>
#include <mmdeviceapi.h>
#include <endpointvolume.h>
#include <audiopolicy.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <thread>

#include "fake_jni.h"
#include "volume_calls.h"

namespace {

enum class Apartment { kNone, kSingleThreaded, kMultithreaded };
const Apartment kApartments[] = {Apartment::kNone, Apartment::kSingleThreaded, Apartment::kMultithreaded};

const char* nameOf(Apartment a) {
  switch (a) {
    case Apartment::kNone: return "no apartment";
    case Apartment::kSingleThreaded: return "STA";
    case Apartment::kMultithreaded: return "MTA";
  }
  return "?";
}

// Runs `call` on a new thread that is in apartment `a`, then proves the call
// left the thread's COM initialisation exactly as it found it.
double inApartment(Apartment a, const std::function<double()>& call) {
  double result = 0;
  std::thread([&] {
    if (a != Apartment::kNone) {
      const DWORD model = a == Apartment::kSingleThreaded ? COINIT_APARTMENTTHREADED : COINIT_MULTITHREADED;
      EXPECT_EQ(S_OK, CoInitializeEx(nullptr, model));
    }

    result = call();

    switch (a) {
      case Apartment::kNone:
        // Nothing is left initialised: the thread may still choose the MTA.
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        CoUninitialize();
        break;
      case Apartment::kSingleThreaded:
        // Still an STA, and after our own CoUninitialize nothing is left.
        EXPECT_EQ(RPC_E_CHANGED_MODE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        CoUninitialize();
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        CoUninitialize();
        break;
      case Apartment::kMultithreaded:
        // Still in the MTA, and after our own CoUninitialize nothing is left.
        EXPECT_EQ(S_FALSE, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
        CoUninitialize();
        CoUninitialize();
        EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        CoUninitialize();
        break;
    }
  }).join();
  return result;
}

// The platform's own view, read straight through Core Audio on a thread of
// its own: the HRESULT of each step, and what fresh objects report.
struct Platform {
  HRESULT defaultEndpoint = E_FAIL;
  HRESULT endpointLevelSet = E_FAIL;  // SetMasterVolumeLevelScalar(0.5)
  BOOL deviceMute = -1;
  float deviceLevel = -1;
  BOOL sessionMute = -1;
  float sessionLevel = -1;
};

template <class Interface>
HRESULT activate(IMMDevice* device, Interface** out) {
  return device->Activate(__uuidof(Interface), CLSCTX_INPROC_SERVER, nullptr, reinterpret_cast<void**>(out));
}

Platform readPlatform() {
  Platform p;
  std::thread([&p] {
    EXPECT_EQ(S_OK, CoInitializeEx(nullptr, COINIT_MULTITHREADED));
    IMMDeviceEnumerator* enumerator = nullptr;
    EXPECT_EQ(S_OK, CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_INPROC_SERVER,
                                     __uuidof(IMMDeviceEnumerator), reinterpret_cast<void**>(&enumerator)));
    IMMDevice* device = nullptr;
    p.defaultEndpoint = enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device);
    enumerator->Release();
    if (SUCCEEDED(p.defaultEndpoint)) {
      IAudioEndpointVolume* endpoint = nullptr;
      EXPECT_EQ(S_OK, activate(device, &endpoint));
      EXPECT_EQ(S_OK, endpoint->GetMute(&p.deviceMute));
      EXPECT_EQ(S_OK, endpoint->GetMasterVolumeLevelScalar(&p.deviceLevel));
      p.endpointLevelSet = endpoint->SetMasterVolumeLevelScalar(0.5f, nullptr);
      endpoint->Release();

      IAudioSessionManager* manager = nullptr;
      EXPECT_EQ(S_OK, activate(device, &manager));
      ISimpleAudioVolume* session = nullptr;
      EXPECT_EQ(S_OK, manager->GetSimpleAudioVolume(&GUID_NULL, FALSE, &session));
      EXPECT_EQ(S_OK, session->GetMute(&p.sessionMute));
      EXPECT_EQ(S_OK, session->GetMasterVolume(&p.sessionLevel));
      session->Release();
      manager->Release();
      device->Release();
    }
    CoUninitialize();
  }).join();
  return p;
}

std::uint32_t bits(double value) {
  const float f = float(value);
  std::uint32_t b;
  std::memcpy(&b, &f, sizeof b);
  return b;
}

// Every setter with every input that matters, and its result with a device:
// 0.0, 1.0, -0.0 and NaN are handed on; the floats just outside the range are
// refused before COM is touched.
std::vector<std::pair<NativeCall, double>> setterCases() {
  std::vector<std::pair<NativeCall, double>> cases;
  for (float level : {0.0f, 1.0f, -0.0f, std::numeric_limits<float>::quiet_NaN()}) {
    for (const NativeCall& c : levelSetters(level)) cases.push_back({c, 1});
  }
  for (float level : {std::nextafter(1.0f, 2.0f), std::nextafter(0.0f, -1.0f)}) {
    for (const NativeCall& c : levelSetters(level)) cases.push_back({c, -1});
  }
  for (jboolean mute : {JNI_TRUE, JNI_FALSE}) {
    for (const NativeCall& c : muteSetters(mute)) cases.push_back({c, 1});
  }
  return cases;
}

std::vector<NativeCall> getters() {
  std::vector<NativeCall> calls;
  for (const NativeCall& c : everyNative(JNI_TRUE, 0.5f)) {
    if (!c.setter) calls.push_back(c);
  }
  return calls;
}

class WithDevice : public ::testing::Test {
 protected:
  fakejni::FakeEnv f;
  JNIEnv* env = f.env();

  void SetUp() override { ASSERT_EQ(S_OK, readPlatform().defaultEndpoint) << "ALSA_CONFIG_PATH gives no device"; }
  void TearDown() override { EXPECT_TRUE(f.calls.empty()); }
};

TEST_F(WithDevice, SettersGiveOneForEveryAcceptedLevelAndBoolean) {
  // Wine refuses the endpoint's level set: that native still gives 1.
  EXPECT_EQ(E_NOTIMPL, readPlatform().endpointLevelSet);

  for (Apartment a : kApartments) {
    for (const auto& [c, expected] : setterCases()) {
      SCOPED_TRACE(testing::Message() << c.name << " in " << nameOf(a));
      EXPECT_EQ(expected, inApartment(a, [&, &c = c] { return c.run(env); }));
    }
  }
}

TEST_F(WithDevice, GettersGiveWhatThePlatformReports) {
  for (Apartment a : kApartments) {
    for (const NativeCall& c : getters()) {
      SCOPED_TRACE(testing::Message() << c.name << " in " << nameOf(a));
      const double got = inApartment(a, [&] { return c.run(env); });
      const Platform now = readPlatform();
      const double reported = c.name == "getMuteIAudioEndpointVolume()"  ? now.deviceMute
                              : c.name == "getMasterVolumeLevelScalar()" ? now.deviceLevel
                              : c.name == "getMuteISimpleAudioVolume()"  ? now.sessionMute
                                                                         : now.sessionLevel;
      EXPECT_EQ(bits(reported), bits(got));
    }
  }
}

class WithoutDevice : public WithDevice {
 protected:
  void SetUp() override {
    ASSERT_EQ(HRESULT_FROM_WIN32(ERROR_NOT_FOUND), readPlatform().defaultEndpoint)
        << "ALSA_CONFIG_PATH gives a device";
  }
};

TEST_F(WithoutDevice, EveryNativeGivesTheFailureValue) {
  std::vector<NativeCall> calls = getters();
  for (const auto& [c, withDevice] : setterCases()) calls.push_back(c);
  for (Apartment a : kApartments) {
    for (const NativeCall& c : calls) {
      SCOPED_TRACE(testing::Message() << c.name << " in " << nameOf(a));
      EXPECT_EQ(-1, inApartment(a, [&] { return c.run(env); }));
    }
  }
}

}  // namespace
