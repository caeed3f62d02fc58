// The natives linked in from gsm_jni itself.
#include "gsm_natives.h"

const GsmNatives& gsmNatives() {
  static const GsmNatives natives{Java_com_lullwatch_AudioCodec_open, Java_com_lullwatch_AudioCodec_encode,
                                  Java_com_lullwatch_AudioCodec_decode, Java_com_lullwatch_AudioCodec_close};
  return natives;
}
