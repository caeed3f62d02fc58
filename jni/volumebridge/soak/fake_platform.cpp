// The recording fake of COM and Core Audio of the tests, linked in place
// of ole32. Every call runs on a fresh platform told how to answer: every
// step succeeding, with S_FALSE, or one step failing. Afterwards each object
// handed out must have no reference left, nothing may have been released too
// often or used after its release, and COM's initialisation must be balanced.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "process_figures.h"
#include "recording_com.h"
#include "soak_platform.h"

namespace {

using recording::Step;

struct Scenario {
  const char* name;
  HRESULT coInitialize;
  Step step;  // kStepCount: no step singled out
  HRESULT result;
};

const Scenario kScenarios[] = {
    {"every step S_OK", S_OK, recording::kStepCount, S_OK},
    {"every step S_FALSE", S_FALSE, recording::kStepCount, S_FALSE},
    {"CoInitialize RPC_E_CHANGED_MODE", RPC_E_CHANGED_MODE, recording::kStepCount, S_OK},
    {"CoCreateInstance fails", S_OK, recording::kCreate, REGDB_E_CLASSNOTREG},
    {"no default endpoint", S_OK, recording::kDefaultEndpoint, HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
    {"no default endpoint, CoInitialize fails", RPC_E_CHANGED_MODE, recording::kDefaultEndpoint,
     HRESULT_FROM_WIN32(ERROR_NOT_FOUND)},
    {"Activate fails", S_OK, recording::kActivate, E_NOINTERFACE},
    {"GetSimpleAudioVolume fails", S_OK, recording::kSessionVolume, E_OUTOFMEMORY},
    {"operation fails", S_OK, recording::kOperation, E_FAIL},
};
constexpr int kScenarioCount = sizeof kScenarios / sizeof kScenarios[0];

long long calls = 0, objects = 0, leakedObjects = 0, referencesLeft = 0, faults = 0, unbalanced = 0;
long long perScenario[kScenarioCount] = {};
std::vector<std::string> firstFaults;

}  // namespace

const char* platformName() { return "the recording COM fake, volumebridge.cpp linked in"; }

CallPlan arrangeNextCall(bool session, std::uint32_t random) {
  const int index = int(random % kScenarioCount);
  const Scenario& s = kScenarios[index];
  ++perScenario[index];
  recording::Platform& com = recording::platform();
  com.reset();
  com.coInitializeResult = s.coInitialize;
  if (s.step == recording::kStepCount) {
    for (HRESULT& hr : com.stepResult) hr = s.result;
  } else {
    com.stepResult[s.step] = s.result;
  }
  CallPlan plan;
  const bool failing = s.step != recording::kStepCount && FAILED(s.result);
  plan.chainFails = failing && (s.step < recording::kSessionVolume || (s.step == recording::kSessionVolume && session));
  plan.queryFails = failing && s.step == recording::kOperation;
  return plan;
}

void afterCall() {
  const recording::Platform& com = recording::platform();
  ++calls;
  objects += com.objectsHandedOut();
  for (const auto& o : com.objects) {
    if (o->references == 0) continue;
    ++leakedObjects;
    referencesLeft += o->references;
  }
  faults += (long long)com.faults.size();
  for (const std::string& f : com.faults) {
    if (firstFaults.size() < 5) firstFaults.push_back(f);
  }
  if (com.comInitializations != 0) ++unbalanced;
}

bool reportPlatform() {
  std::printf("  calls per way of answering:");
  for (int i = 0; i < kScenarioCount; ++i)
    std::printf("%s %s %s", i ? ";" : "", kScenarios[i].name, grouped(perScenario[i]).c_str());
  std::printf("\n");
  std::printf("  COM objects handed out %s; left with a reference %s (references %s); faults %s"
              " (released too often, used after release, never needed); calls leaving COM unbalanced %s\n",
              grouped(objects).c_str(), grouped(leakedObjects).c_str(), grouped(referencesLeft).c_str(),
              grouped(faults).c_str(), grouped(unbalanced).c_str());
  for (const std::string& f : firstFaults) std::printf("    fault: %s\n", f.c_str());
  return calls > 0 && objects > 0 && leakedObjects == 0 && referencesLeft == 0 && faults == 0 && unbalanced == 0;
}

PlatformCost measurePlatformCost(int, Progress&) { return {}; }
