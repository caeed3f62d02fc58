// A recording fake of the COM and Core Audio that volumebridge uses:
// CoInitialize, CoCreateInstance, CoUninitialize and the device enumerator,
// device, endpoint volume, session manager and session volume objects.
//
// Every call is written to a trace with its arguments; every object counts
// its references; each step can be made to fail (or to succeed with S_FALSE);
// the device's and the session's mute and level are kept apart and persist
// from call to call, as Windows keeps them. Anything the library should never
// do (a release too many, a call on a released object, a method it has no use
// for, a CoUninitialize with nothing to balance) is recorded as a fault.
#pragma once

#include <windows.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace recording {

// The steps of a call that return an HRESULT the library looks at, in order,
// and the final operation (a set or a query).
enum Step { kCreate, kDefaultEndpoint, kActivate, kSessionVolume, kOperation, kStepCount };

// The trace line each step writes first (a prefix: arguments follow).
extern const char* const kStepCall[kStepCount];

// What the platform knows of every object it handed out. Objects stay
// allocated after their last release, so a late call on one is caught.
struct Tracked {
  explicit Tracked(const char* name) : name(name) {}
  virtual ~Tracked() = default;
  std::string name;
  ULONG references = 1;  // handed out with one reference
};

struct Platform {
  HRESULT coInitializeResult = S_OK;
  HRESULT stepResult[kStepCount] = {S_OK, S_OK, S_OK, S_OK, S_OK};

  BOOL deviceMute = FALSE;
  float deviceLevel = 0.75f;
  BOOL sessionMute = FALSE;
  float sessionLevel = 0.5f;
  // The bits of the level the last set received, read from where it arrived
  // without a float move (which on x86 may pass through the x87 unit).
  std::uint32_t deviceLevelArrived = 0;
  std::uint32_t sessionLevelArrived = 0;

  std::vector<std::string> trace;
  std::vector<std::string> faults;
  int comInitializations = 0;  // successful CoInitialize calls not yet balanced

  int objectsHandedOut() const { return int(objects.size()); }
  int outstandingReferences() const;
  void reset();

  std::vector<std::unique_ptr<Tracked>> objects;
};

// The one platform the fake functions act on.
Platform& platform();

}  // namespace recording
