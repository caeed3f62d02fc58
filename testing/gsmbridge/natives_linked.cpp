// The natives linked in from gsm_jni itself.
#include "gsm_natives.h"

extern "C" {
// C linkage makes these declarations name the unmangled Java_com_lullwatch_AudioCodec_* symbols
// that gsm_jni defines, so the linker binds them directly.
jint JNICALL Java_com_lullwatch_AudioCodec_open(JNIEnv*, jclass);
jint JNICALL Java_com_lullwatch_AudioCodec_encode(JNIEnv*, jclass, jshortArray, jint, jbyteArray, jint);
jint JNICALL Java_com_lullwatch_AudioCodec_decode(JNIEnv*, jclass, jbyteArray, jshortArray, jint);
void JNICALL Java_com_lullwatch_AudioCodec_close(JNIEnv*, jclass);
}

const GsmNatives& gsmNatives() {
  // The table is built once, on the first call. Brace initialization assigns by position, so the
  // order must stay open, encode, decode, close, as GsmNatives declares it.
  static const GsmNatives natives{Java_com_lullwatch_AudioCodec_open, Java_com_lullwatch_AudioCodec_encode,
                                  Java_com_lullwatch_AudioCodec_decode, Java_com_lullwatch_AudioCodec_close};
  return natives;
}
