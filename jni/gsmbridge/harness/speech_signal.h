// A speech-like test signal: a voiced fundamental gliding between 90 and
// 250 Hz with formant-like harmonics, a syllable envelope, pauses and some
// noise, at 8 kHz. Deterministic, so every build codes the same frames.
#pragma once

#include <jni.h>

#include <vector>

std::vector<jshort> speechSignal(int samples);
