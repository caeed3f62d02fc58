// The four natives of com.lullwatch.AudioCodec, reached either by linking
// gsm_jni directly or through the exports of a built gsmbridge library.
#pragma once

#include <jni.h>

#include <cstdint>
#include <vector>

#include "com_lullwatch_AudioCodec.h"  // the natives as Java declares them

struct GsmNatives {
  decltype(&Java_com_lullwatch_AudioCodec_open) open;
  decltype(&Java_com_lullwatch_AudioCodec_encode) encode;
  decltype(&Java_com_lullwatch_AudioCodec_decode) decode;
  decltype(&Java_com_lullwatch_AudioCodec_close) close;
};

const GsmNatives& gsmNatives();

// A speech-like test signal: a voiced fundamental gliding between 90 and
// 250 Hz with formant-like harmonics, a syllable envelope, pauses and some
// noise, at 8 kHz. Deterministic, so every build codes the same frames.
std::vector<jshort> speechSignal(int samples);

// FNV-1a over raw bytes, for comparing long outputs against recorded values.
std::uint64_t digest(const void* data, std::size_t size);
