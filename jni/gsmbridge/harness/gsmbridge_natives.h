// gsmbridge's natives: those of com.lullwatch.AudioCodec.
#pragma once

#include "com_lullwatch_AudioCodec.h"  // the natives as Java declares them
#include "natives.h"

#define AUDIO_CODEC_NATIVES(native)          \
  native(com_lullwatch_AudioCodec, open)     \
  native(com_lullwatch_AudioCodec, encode)   \
  native(com_lullwatch_AudioCodec, decode)   \
  native(com_lullwatch_AudioCodec, close)
LULLWATCH_NATIVES_TABLE(AudioCodecNatives, AUDIO_CODEC_NATIVES)
