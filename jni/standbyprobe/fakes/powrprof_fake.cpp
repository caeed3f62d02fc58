/*
 * Takes the place of GetPwrCapabilities. Each call counts itself and notes whether all 76 bytes
 * came in zero. When writes is set, it fills them with others and byte 20 with aoAc, then returns
 * result.
 */
#include "powrprof_fake.h"

#include <powrprof.h>

PowrprofFake powrprofFake;

extern "C" BOOLEAN WINAPI GetPwrCapabilities(PSYSTEM_POWER_CAPABILITIES capabilities) {
  constexpr int kSize = 76;
  constexpr int kAoAc = 20;
  BYTE* bytes = reinterpret_cast<BYTE*>(capabilities);
  ++powrprofFake.calls;
  powrprofFake.arrivedCleared = true;
  for (int i = 0; i < kSize; ++i) powrprofFake.arrivedCleared &= bytes[i] == 0;
  if (powrprofFake.writes) {
    for (int i = 0; i < kSize; ++i) bytes[i] = powrprofFake.others;
    bytes[kAoAc] = powrprofFake.aoAc;
  }
  return powrprofFake.result;
}
