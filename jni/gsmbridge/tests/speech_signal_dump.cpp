// Writes the C++ speech signal (speech_signal.h), as many samples as the one
// argument says, to standard output as 16-bit little-endian PCM: what
// SpeechSignalTest compares host-java's SpeechSignal with.
#include <cstdio>
#include <cstdlib>

#include "speech_signal.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s SAMPLES\n", argv[0]);
    return 2;
  }
  for (jshort s : speechSignal(std::atoi(argv[1]))) {
    const unsigned u = static_cast<unsigned short>(s);
    std::putchar(int(u & 0xFF));
    std::putchar(int(u >> 8));
  }
  return std::fflush(stdout) == 0 ? 0 : 1;
}
