// The same signal as host-java's com.lullwatch.demo.SpeechSignal, sample for
// sample: the Java programs and these code the same speech. Change both
// together; gsmbridge.test.speech-signal compares them.
#include "speech_signal.h"

#include <cmath>
#include <cstdint>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Plain arithmetic only, so that glibc and the Windows C library (whose sin
// may differ in the last bit) give the very same samples.
double sine(double x) {
  x -= 2 * kPi * std::floor(x / (2 * kPi) + 0.5);  // to [-pi, pi]
  const double x2 = x * x;
  double term = x, sum = x;
  for (int k = 1; k <= 9; ++k) {
    term *= -x2 / ((2 * k) * (2 * k + 1));
    sum += term;
  }
  return sum;
}

double bump(double z) { return 1.0 / (1.0 + z * z); }

}  // namespace

std::vector<jshort> speechSignal(int samples) {
  constexpr double kRate = 8000.0;
  std::vector<jshort> out(static_cast<std::size_t>(samples));
  double phase = 0.0;
  std::uint32_t noise = 12345;
  for (int n = 0; n < samples; ++n) {
    const double t = n / kRate;
    const double pitch = 170.0 + 80.0 * sine(2 * kPi * 0.7 * t);
    phase += 2 * kPi * pitch / kRate;
    // Syllables of about 4 per second, with a pause every second.
    const double rise = sine(kPi * std::fmod(t * 4.0, 1.0));
    const double syllable = rise * rise;
    const double gate = std::fmod(t, 1.0) < 0.85 ? 1.0 : 0.05;
    double voiced = 0.0;
    for (int h = 1; h <= 12; ++h) {
      const double f = h * pitch;
      // Two formant bumps near 700 Hz and 1800 Hz.
      const double gain = 1.0 / h + 0.8 * bump((f - 700) / 250) +
                          0.5 * bump((f - 1800) / 300);
      voiced += gain * sine(h * phase);
    }
    noise = noise * 1664525u + 1013904223u;
    const double hiss = (static_cast<double>(noise >> 8) / (1 << 24) - 0.5) * 0.15;
    const double v = (0.3 * voiced * syllable + hiss) * gate * 8000.0;
    out[static_cast<std::size_t>(n)] = static_cast<jshort>(std::lround(v < -32768.0 ? -32768.0 : v > 32767.0 ? 32767.0 : v));
  }
  return out;
}
