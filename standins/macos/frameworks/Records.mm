// The controls and records that tests read (controls/macos_standins.h).
#include "../controls/macos_standins.h"
#include "standins_internal.h"

#include <atomic>
#include <mutex>

namespace macstandin {

namespace {
std::mutex touchesMutex;
std::atomic<int> live{0};
}  // namespace

Frameworks& frameworks() {
  static Frameworks* records = new Frameworks;  // the main thread may outlive main()
  return *records;
}

void reset() {
  std::lock_guard<std::mutex> lock(touchesMutex);
  frameworks() = Frameworks();
}

void recordTouch(const char* what) {
  std::lock_guard<std::mutex> lock(touchesMutex);
  frameworks().touches.push_back(Touch{what, onMainThread()});
}

int liveObjects() { return live; }
void objectMade() { ++live; }
void objectGone() { --live; }

}  // namespace macstandin
