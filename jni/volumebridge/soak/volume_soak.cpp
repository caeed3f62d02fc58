// A long run of volumebridge's eight natives: 10,000 calls of each after a
// warm-up, in turn, the setters given mutes, levels inside the range, its
// ends, -0.0, NaN and levels just outside it. Prints the process's memory and
// handles after the warm-up and as the run goes on, and what the platform can
// tell of objects not given back (soak_platform.h). Memory the platform keeps
// of its own for every chain to the session's volume control (Wine 8 does)
// is measured with the same COM calls made without volumebridge and allowed
// for. The verdict fails when memory grows beyond that and the margin, when
// handles grow, when a call gives a result it should not, or when the
// platform reports anything left behind.
//   volumebridge-soak [CALLS_OF_EACH]
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>

#include "fake_jni.h"
#include "process_figures.h"
#include "soak_platform.h"
#include "volumebridge_natives.h"

namespace {

constexpr int kWarmupCalls = 500;
constexpr int kReadings = 5;
// Over 80,000 calls a leak of 14 bytes a call goes beyond this.
constexpr SIZE_T kMemoryMargin = 1 << 20;
constexpr DWORD kHandleMargin = 4;

float levelFor(std::uint32_t random) {
  switch (random % 10) {
    case 0: return 0.0f;
    case 1: return 1.0f;
    case 2: return -0.0f;
    case 3: return std::numeric_limits<float>::quiet_NaN();
    case 4: return std::nextafter(1.0f, 2.0f);
    case 5: return std::nextafter(-0.0f, -1.0f);
    case 6: return -1.0f;
    default: return float(random >> 8 & 0xFFFF) / 65535.0f;
  }
}

struct Run {
  JNIEnv* env;
  std::uint32_t random = 0x2545F491;
  long long calls = 0, failureValues = 0, outOfRange = 0, wrongResults = 0;
  long long sessionChains = 0;  // calls that went to the session's volume control

  // One call of each native, in turn.
  void round() {
    const AudioManagerNatives& n = AudioManagerNatives::get();
    const jboolean mute = jboolean(next(random) & 1);
    const float deviceLevel = levelFor(next(random));
    const float sessionLevel = levelFor(next(random));

    setter(false, deviceLevel, [&] { return double(n.setMasterVolumeLevelScalar(env, nullptr, deviceLevel)); });
    setter(true, sessionLevel, [&] { return double(n.setMasterVolumeISimpleAudioVolume(env, nullptr, sessionLevel)); });
    setter(false, 0.5f, [&] { return double(n.setMuteIAudioEndpointVolume(env, nullptr, mute)); });
    setter(true, 0.5f, [&] { return double(n.setMuteISimpleAudioVolume(env, nullptr, mute)); });
    getter(false, true, [&] { return double(n.getMuteIAudioEndpointVolume(env, nullptr)); });
    getter(true, true, [&] { return double(n.getMuteISimpleAudioVolume(env, nullptr)); });
    getter(false, false, [&] { return double(n.getMasterVolumeLevelScalar(env, nullptr)); });
    getter(true, false, [&] { return double(n.getMasterVolumeISimpleAudioVolume(env, nullptr)); });
  }

  // A level outside the range gives -1 before anything else; a setter whose
  // chain holds gives 1.
  template <class Call>
  void setter(bool session, float level, Call call) {
    const CallPlan plan = arrangeNextCall(session, next(random));
    const double result = call();
    afterCall();
    const bool rejected = level < 0.0f || level > 1.0f;
    outOfRange += rejected;
    sessionChains += session && !rejected;
    count(result, rejected || plan.chainFails ? -1.0 : 1.0);
  }

  // A getter whose chain fails gives the failure value; one whose query
  // succeeds gives a mute of 0 or 1 or a level that is not -1.0.
  template <class Call>
  void getter(bool session, bool mute, Call call) {
    const CallPlan plan = arrangeNextCall(session, next(random));
    const double result = call();
    afterCall();
    sessionChains += session;
    if (plan.chainFails) return count(result, -1.0);
    ++calls;
    failureValues += result == -1.0;
    if (!plan.queryFails) wrongResults += mute ? !(result == 0.0 || result == 1.0) : result == -1.0;
  }

  void count(double result, double expected) {
    ++calls;
    failureValues += result == -1.0;
    wrongResults += result != expected;
  }
};

}  // namespace

int main(int argc, char** argv) {
  const int callsOfEach = argc > 1 ? std::atoi(argv[1]) : 10000;
  if (callsOfEach < kReadings) {
    std::fprintf(stderr, "usage: volumebridge-soak [CALLS_OF_EACH], at least %d\n", kReadings);
    return 2;
  }
  fakejni::FakeEnv f;
  Run run{f.env()};
  Progress progress("volumebridge soak");
  progress.phase("rounds of the eight natives (warm-up included)",
                 kWarmupCalls + callsOfEach / kReadings * kReadings);

  for (int i = 0; i < kWarmupCalls; ++i) run.round(), progress.step();
  Readings readings;
  readings.take("after warm-up");
  const long long warmupCalls = run.calls, warmupSessionChains = run.sessionChains;
  for (int r = 1; r <= kReadings; ++r) {
    for (int i = 0; i < callsOfEach / kReadings; ++i) run.round(), progress.step();
    readings.take("after " + grouped((long long)callsOfEach / kReadings * r) + " of each");
  }

  std::printf("volumebridge soak on %s: %s calls of each native after %s of warm-up\n", platformName(),
              grouped((long long)callsOfEach / kReadings * kReadings).c_str(), grouped(kWarmupCalls).c_str());
  readings.print();
  std::printf("  calls %s (%s in the warm-up); failure value from %s, of which %s levels out of range;"
              " wrong results %s; JNI calls made %s\n",
              grouped(run.calls).c_str(), grouped(warmupCalls).c_str(), grouped(run.failureValues).c_str(),
              grouped(run.outOfRange).c_str(), grouped(run.wrongResults).c_str(), grouped((long long)f.calls.size()).c_str());
  const bool platformClean = reportPlatform();

  const PlatformCost cost = measurePlatformCost(callsOfEach, progress);
  const long long chains = run.sessionChains - warmupSessionChains;
  const double workingSetAllowance = std::max(0.0, cost.workingSetPerChain * double(chains));
  const double privateAllowance = std::max(0.0, cost.privateBytesPerChain * double(chains));
  if (cost.chains > 0) {
    std::printf("  the platform's own cost of a session chain (the same COM calls without volumebridge, %s chains):"
                " %.1f bytes of working set, %.1f private; for the %s session chains after the warm-up %s KiB and"
                " %s KiB\n",
                grouped(cost.chains).c_str(), cost.workingSetPerChain, cost.privateBytesPerChain,
                grouped(chains).c_str(), grouped((long long)(workingSetAllowance / 1024)).c_str(),
                grouped((long long)(privateAllowance / 1024)).c_str());
  }
  std::string why;
  const bool flat = readings.flat(kMemoryMargin + SIZE_T(workingSetAllowance), kMemoryMargin + SIZE_T(privateAllowance),
                                  kHandleMargin, why);
  std::printf("  margins: memory %s KiB beyond the platform's own cost, handles %lu\n",
              grouped(kMemoryMargin / 1024).c_str(), kHandleMargin);

  const bool ok = flat && platformClean && run.wrongResults == 0 && f.calls.empty();
  std::printf("  verdict: %s", ok ? "PASS" : "FAIL");
  if (!flat) std::printf(" (%s)", why.c_str());
  if (!platformClean) std::printf(" (objects not given back or COM unbalanced)");
  if (run.wrongResults) std::printf(" (wrong results)");
  if (!f.calls.empty()) std::printf(" (JNI calls made)");
  std::printf("\n");
  return ok ? 0 : 1;
}
