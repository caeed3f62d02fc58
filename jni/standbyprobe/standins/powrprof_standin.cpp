/*
 * Takes the place of GetPwrCapabilities using powrprofStandin's settings. Each call counts itself
 * and notes whether all 76 bytes arrived zero. When writes is set, it fills them with others and
 * byte 20 with aoAc, then returns result.
 */
#include "powrprof_standin.h"

#include <powrprof.h>

PowrprofStandin powrprofStandin;

extern "C" BOOLEAN WINAPI GetPwrCapabilities(PSYSTEM_POWER_CAPABILITIES capabilities) {
  constexpr int kSize = 76;
  constexpr int kAoAc = 20;
  BYTE* bytes = reinterpret_cast<BYTE*>(capabilities);
  ++powrprofStandin.calls;
  powrprofStandin.arrivedCleared = true;
  for (int i = 0; i < kSize; ++i) powrprofStandin.arrivedCleared &= bytes[i] == 0;
  if (powrprofStandin.writes) {
    for (int i = 0; i < kSize; ++i) bytes[i] = powrprofStandin.others;
    bytes[kAoAc] = powrprofStandin.aoAc;
  }
  return powrprofStandin.result;
}
