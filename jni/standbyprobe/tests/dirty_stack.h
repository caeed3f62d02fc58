// Leaves non-zero bytes in the stack below the caller's frame, where the next
// call's locals will lie, so that an uncleared local shows up.
#pragma once

#include <cstddef>

__attribute__((noinline)) inline void dirtyStack(unsigned char value) {
  volatile unsigned char scratch[16384];
  for (std::size_t i = 0; i < sizeof scratch; ++i) scratch[i] = value;
}
