// volumebridge.cpp linked against the recording fake of COM and Core Audio:
// the exact calls and arguments, round trips, failures at every step and the
// balancing of CoInitialize, which the real platform cannot be made to show.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "fake_jni.h"
#include "recording_com.h"
#include "volume_calls.h"
#include "volumebridge_natives.h"

namespace {

using recording::Platform;
using Trace = std::vector<std::string>;

std::uint32_t bits(float value) {
  std::uint32_t b;
  std::memcpy(&b, &value, sizeof b);
  return b;
}

float fromBits(std::uint32_t b) {
  float value;
  std::memcpy(&value, &b, sizeof value);
  return value;
}

// The whole trace of one call that reaches its operation (`operation`, as the
// fake writes it), ending with CoUninitialize when `uninitialize`.
Trace fullTrace(bool session, const std::string& operation, bool uninitialize = true) {
  Trace t = {"CoInitialize(null)", "CoCreateInstance(MMDeviceEnumerator, null, 1, IMMDeviceEnumerator)",
             "IMMDeviceEnumerator.GetDefaultAudioEndpoint(0, 0)", "IMMDeviceEnumerator.Release"};
  if (session) {
    t.insert(t.end(), {"IMMDevice.Activate(IAudioSessionManager, 1, null)", "IMMDevice.Release",
                       "IAudioSessionManager.GetSimpleAudioVolume(&GUID_NULL, 0)", "IAudioSessionManager.Release",
                       "ISimpleAudioVolume." + operation, "ISimpleAudioVolume.Release"});
  } else {
    t.insert(t.end(), {"IMMDevice.Activate(IAudioEndpointVolume, 1, null)", "IMMDevice.Release",
                       "IAudioEndpointVolume." + operation, "IAudioEndpointVolume.Release"});
  }
  if (uninitialize) t.push_back("CoUninitialize()");
  return t;
}

// The trace of a call whose `step` failed: up to the failing call, the release
// of the object it was made on, and CoUninitialize when `uninitialize`.
Trace failedTrace(const Trace& full, recording::Step step, bool uninitialize) {
  Trace t;
  for (size_t i = 0; i < full.size(); ++i) {
    t.push_back(full[i]);
    if (full[i].rfind(recording::kStepCall[step], 0) == 0) {
      if (i + 1 < full.size() && full[i + 1].find(".Release") != std::string::npos) t.push_back(full[i + 1]);
      break;
    }
  }
  if (uninitialize) t.push_back("CoUninitialize()");
  return t;
}

// The operation line a native writes with the test's standard arguments.
std::string operationOf(const NativeCall& c) {
  if (c.name.rfind("setMute", 0) == 0) return "SetMute(1, null)";
  if (c.name.rfind("setMasterVolumeLevelScalar", 0) == 0) return "SetMasterVolumeLevelScalar(0.25, null)";
  if (c.name.rfind("setMasterVolumeISimpleAudioVolume", 0) == 0) return "SetMasterVolume(0.25, null)";
  if (c.name.rfind("getMute", 0) == 0) return "GetMute";
  if (c.name.rfind("getMasterVolumeLevelScalar", 0) == 0) return "GetMasterVolumeLevelScalar";
  return "GetMasterVolume";
}

// What a getter reports from the fake's state.
double stateOf(const NativeCall& c, const Platform& com) {
  if (c.name == "getMuteIAudioEndpointVolume()") return com.deviceMute;
  if (c.name == "getMasterVolumeLevelScalar()") return com.deviceLevel;
  if (c.name == "getMuteISimpleAudioVolume()") return com.sessionMute;
  return com.sessionLevel;
}

class FakeCom : public ::testing::Test {
 protected:
  Platform& com = recording::platform();
  fakejni::FakeEnv f;
  JNIEnv* env = f.env();
  const AudioManagerNatives& n = AudioManagerNatives::get();

  void SetUp() override { fresh(); }

  // A new platform whose four states all differ, so that a getter reading the
  // wrong one shows. Any nonzero BOOL is a mute state reported as stored.
  void fresh() {
    com.reset();
    com.deviceMute = TRUE;
    com.deviceLevel = 0.125f;
    com.sessionMute = 7;
    com.sessionLevel = 0.875f;
  }

  // Runs one call on a fresh record and checks what every path owes: every
  // object released exactly once, nothing used after its release, COM
  // balanced, no JNI call.
  double run(const NativeCall& c) {
    com.trace.clear();
    com.faults.clear();
    com.objects.clear();
    const double result = c.run(env);
    EXPECT_EQ(0, com.outstandingReferences()) << c.name;
    EXPECT_EQ(Trace(), com.faults) << c.name;
    EXPECT_EQ(0, com.comInitializations) << c.name;
    EXPECT_EQ(Trace(), f.calls) << c.name;
    return result;
  }
};

// Class context 1, eRender and eConsole, no activation parameters, GUID_NULL by
// address and not cross-process, null event contexts, TRUE as 1 for any
// nonzero Java boolean; each object released as soon as the next is asked for.
TEST_F(FakeCom, EachNativeMakesExactlyItsCallsWithTheirArguments) {
  std::vector<std::pair<NativeCall, std::string>> cases;
  for (jboolean mute : {jboolean(0), jboolean(1), jboolean(2), jboolean(255)}) {
    for (const NativeCall& c : muteSetters(mute)) cases.push_back({c, mute ? "SetMute(1, null)" : "SetMute(0, null)"});
  }
  for (const NativeCall& c : everyNative(JNI_TRUE, 0.25f)) {
    if (c.name.rfind("setMute", 0) != 0) cases.push_back({c, operationOf(c)});
  }
  for (const auto& [c, operation] : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    const double expected = c.setter ? 1 : stateOf(c, com);
    EXPECT_EQ(expected, run(c));
    EXPECT_EQ(fullTrace(c.session, operation), com.trace);
  }
}

TEST_F(FakeCom, SetsReadBackAndDeviceAndSessionStayApart) {
  for (BOOL deviceMute : {FALSE, TRUE}) {
    SCOPED_TRACE(deviceMute);
    com.deviceMute = deviceMute;
    com.sessionMute = FALSE;
    EXPECT_EQ(1, n.setMuteISimpleAudioVolume(env, nullptr, JNI_TRUE));
    EXPECT_EQ(1, n.getMuteISimpleAudioVolume(env, nullptr));
    EXPECT_EQ(deviceMute, n.getMuteIAudioEndpointVolume(env, nullptr)) << "the device's mute as it was";
  }

  com.deviceMute = FALSE;
  com.sessionMute = FALSE;
  EXPECT_EQ(1, n.setMuteIAudioEndpointVolume(env, nullptr, JNI_TRUE));
  EXPECT_EQ(1, n.getMuteIAudioEndpointVolume(env, nullptr));
  EXPECT_EQ(0, n.getMuteISimpleAudioVolume(env, nullptr));

  EXPECT_EQ(1, n.setMuteISimpleAudioVolume(env, nullptr, JNI_TRUE));
  EXPECT_EQ(1, n.getMuteISimpleAudioVolume(env, nullptr));
  EXPECT_EQ(1, n.setMuteIAudioEndpointVolume(env, nullptr, JNI_FALSE));
  EXPECT_EQ(0, n.getMuteIAudioEndpointVolume(env, nullptr));
  EXPECT_EQ(1, n.getMuteISimpleAudioVolume(env, nullptr));

  const float deviceBefore = n.getMasterVolumeLevelScalar(env, nullptr);
  EXPECT_EQ(1, n.setMasterVolumeISimpleAudioVolume(env, nullptr, 0.5f));
  EXPECT_EQ(0.5f, n.getMasterVolumeISimpleAudioVolume(env, nullptr));
  EXPECT_EQ(deviceBefore, n.getMasterVolumeLevelScalar(env, nullptr));

  EXPECT_EQ(1, n.setMasterVolumeLevelScalar(env, nullptr, 0.25f));
  EXPECT_EQ(0.25f, n.getMasterVolumeLevelScalar(env, nullptr));
  EXPECT_EQ(0.5f, n.getMasterVolumeISimpleAudioVolume(env, nullptr));
  EXPECT_EQ(0, com.outstandingReferences());
  EXPECT_EQ(Trace(), com.faults);
  EXPECT_EQ(0, com.comInitializations);
}

TEST_F(FakeCom, AcceptedLevelsArriveAndReadBackBitForBit) {
  const float levels[] = {0.0f,
                          1.0f,
                          -0.0f,
                          fromBits(0x7fc01234),  // a NaN with a payload
                          std::numeric_limits<float>::denorm_min(),
                          std::nextafter(1.0f, 0.0f)};
  for (float level : levels) {
    SCOPED_TRACE(testing::Message() << std::hex << bits(level));
    EXPECT_EQ(1, n.setMasterVolumeLevelScalar(env, nullptr, level));
    EXPECT_EQ(bits(level), bits(com.deviceLevel));
    EXPECT_EQ(bits(level), bits(n.getMasterVolumeLevelScalar(env, nullptr)));
    EXPECT_EQ(1, n.setMasterVolumeISimpleAudioVolume(env, nullptr, level));
    EXPECT_EQ(bits(level), bits(com.sessionLevel));
    EXPECT_EQ(bits(level), bits(n.getMasterVolumeISimpleAudioVolume(env, nullptr)));
  }
}

// A signalling NaN, handed over bit for bit. On x64 floats travel in SSE
// registers, which keep every bit. The x86 build keeps to the x87 unit
// (SSE2 would shut out processors that Windows 6.0 and 32-bit JVMs run on),
// and a float the x87 unit loads comes out quieted: the same NaN with its
// quiet bit set. Every other float, a quiet NaN included, passes unchanged.
TEST_F(FakeCom, ASignallingNaNLevelArrivesExactlyOnX64AndQuietedOnX86) {
  const std::uint32_t sent = 0x7f800001;
#ifdef _WIN64
  const std::uint32_t arrives = sent;
#else
  const std::uint32_t arrives = 0x7fc00001;
#endif
  // On x86 a jfloat argument takes one stack slot, like a 32-bit integer:
  // passed as one, it reaches the native with the JVM's bits, untouched by
  // the test's own code.
  const auto set = [&](auto setter) {
#ifdef _WIN64
    return setter(env, nullptr, fromBits(sent));
#else
    using BitsSetter = jint(JNICALL*)(JNIEnv*, jobject, std::uint32_t);
    return reinterpret_cast<BitsSetter>(reinterpret_cast<void*>(setter))(env, nullptr, sent);
#endif
  };
  EXPECT_EQ(1, set(n.setMasterVolumeLevelScalar));
  EXPECT_EQ(arrives, com.deviceLevelArrived);
  EXPECT_EQ(1, set(n.setMasterVolumeISimpleAudioVolume));
  EXPECT_EQ(arrives, com.sessionLevelArrived);
}

TEST_F(FakeCom, OutOfRangeLevelsMakeNoComCallAtAll) {
  const float inf = std::numeric_limits<float>::infinity();
  const float levels[] = {std::nextafter(1.0f, 2.0f), std::nextafter(0.0f, -1.0f), -1.0f, 2.0f, inf, -inf,
                          FLT_MAX, -FLT_MAX};
  for (float level : levels) {
    for (const NativeCall& c : levelSetters(level)) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(-1, run(c));
      EXPECT_EQ(Trace(), com.trace);
    }
  }
  EXPECT_EQ(0.125f, com.deviceLevel);
  EXPECT_EQ(0.875f, com.sessionLevel);
}

// Every step that can fail, each native, in an apartment of its own and in one
// CoInitialize cannot join: the failure value, nothing after the failed step
// but the release of the object it was asked of, and COM left as found.
TEST_F(FakeCom, AFailureAtAnyStepGivesTheFailureValueAndReleasesEverything) {
  const HRESULT failures[] = {E_FAIL, HRESULT_FROM_WIN32(ERROR_NOT_FOUND), E_NOINTERFACE};
  for (HRESULT coInitialize : {S_OK, RPC_E_CHANGED_MODE}) {
    for (recording::Step step : {recording::kCreate, recording::kDefaultEndpoint, recording::kActivate,
                                 recording::kSessionVolume, recording::kOperation}) {
      for (HRESULT failure : failures) {
        for (const NativeCall& c : everyNative(JNI_TRUE, 0.25f)) {
          if (step == recording::kSessionVolume && !c.session) continue;
          SCOPED_TRACE(testing::Message() << c.name << " step " << step << " fails with " << std::hex << failure
                                          << ", CoInitialize gives " << coInitialize);
          fresh();
          com.coInitializeResult = coInitialize;
          com.stepResult[step] = failure;
          const bool uninitialize = SUCCEEDED(coInitialize);
          const Trace full = fullTrace(c.session, operationOf(c), uninitialize);
          if (step == recording::kOperation) {
            // A refused set is still delivered; a failed query reports failure.
            EXPECT_EQ(c.setter ? 1 : -1, run(c));
            EXPECT_EQ(full, com.trace);
          } else {
            EXPECT_EQ(-1, run(c));
            EXPECT_EQ(failedTrace(full, step, uninitialize), com.trace);
          }
        }
      }
    }
  }
}

// A positive HRESULT is success: S_FALSE at any step goes on like S_OK.
TEST_F(FakeCom, SFalseAtAnyStepGoesOn) {
  for (recording::Step step : {recording::kCreate, recording::kDefaultEndpoint, recording::kActivate,
                               recording::kSessionVolume, recording::kOperation}) {
    for (const NativeCall& c : everyNative(JNI_TRUE, 0.25f)) {
      SCOPED_TRACE(testing::Message() << c.name << " step " << step);
      fresh();
      com.stepResult[step] = S_FALSE;
      const double expected = c.setter ? 1 : stateOf(c, com);
      EXPECT_EQ(expected, run(c));
      EXPECT_EQ(fullTrace(c.session, operationOf(c)), com.trace);
    }
  }
}

// CoUninitialize balances exactly this call's successful CoInitialize; when
// the thread is already in another apartment the call runs there all the same.
TEST_F(FakeCom, CoUninitializeBalancesOnlyASuccessfulCoInitialize) {
  for (HRESULT coInitialize : {S_OK, S_FALSE, RPC_E_CHANGED_MODE, E_OUTOFMEMORY}) {
    for (const NativeCall& c : everyNative(JNI_TRUE, 0.25f)) {
      SCOPED_TRACE(testing::Message() << c.name << ", CoInitialize gives " << std::hex << coInitialize);
      fresh();
      com.coInitializeResult = coInitialize;
      const double expected = c.setter ? 1 : stateOf(c, com);
      EXPECT_EQ(expected, run(c));
      EXPECT_EQ(fullTrace(c.session, operationOf(c), SUCCEEDED(coInitialize)), com.trace);
    }
  }
}

}  // namespace
