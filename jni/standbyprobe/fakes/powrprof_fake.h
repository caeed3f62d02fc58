// A GetPwrCapabilities of our own in POWRPROF's place: it answers what the
// test sets and records what the probe handed it.
#pragma once

#include <windows.h>

struct PowrprofFake {
  BOOLEAN result = TRUE;
  bool writes = true;    // false: leaves the structure as it came, as Wine does with AoAc
  BYTE aoAc = 0;         // the byte at offset 20, where the platform keeps AoAc
  BYTE others = 0;       // every other byte of the 76
  int calls = 0;
  bool arrivedCleared = false;  // all 76 bytes were zero on entry
};

extern PowrprofFake powrprofFake;
