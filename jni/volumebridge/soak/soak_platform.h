// The platform under a volumebridge soak: Wine's real Core Audio
// (real_platform.cpp) or the recording fake (fake_platform.cpp).
#pragma once

#include <cstdint>

// What the platform was told to do with the next call.
struct CallPlan {
  bool chainFails = false;  // a step before the operation gives a negative HRESULT
  bool queryFails = false;  // the operation itself fails: a getter's value is then the library's choice
};

const char* platformName();
// Sets the platform up for the next call of a native; `session` says whether
// it goes through the audio session manager. `random` picks among the ways
// the platform can answer.
CallPlan arrangeNextCall(bool session, std::uint32_t random);
// Takes account of what the call just made left behind.
void afterCall();
// Prints what the platform can tell of the run; whether nothing was left behind.
bool reportPlatform();

// Memory the platform keeps of its own for each chain to the session's
// volume control, found by making the same COM calls directly, without
// volumebridge, `chains` times after a warm-up (each a step of `progress`).
// All zero where the platform keeps nothing.
class Progress;
struct PlatformCost {
  int chains = 0;
  double workingSetPerChain = 0, privateBytesPerChain = 0;
};
PlatformCost measurePlatformCost(int chains, Progress& progress);
