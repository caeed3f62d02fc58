// JNI bridge of com.lullwatch.AudioCodec: GSM 06.10 full-rate speech over
// spandsp, one process-wide encoder and decoder under a count of opens.
#include <jni.h>

// The Java declarations, as javac renders them: a definition below that
// differs from its declaration does not compile.
#include "com_lullwatch_AudioCodec.h"

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>

#include <spandsp/telephony.h>
#include <spandsp/gsm0610.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#endif

namespace {

constexpr int kFrameSamples = 160;  // 20 ms at 8 kHz
constexpr int kFrameBytes = 33;     // one frame in the RTP packing
constexpr int kScratchSize = 160;

// Numbers of open calls not yet matched by a close; 0 means closed.
int codec_open = 0;
gsm0610_state_t* gsm0610_enc_state = nullptr;
gsm0610_state_t* gsm0610_dec_state = nullptr;

// Each coder has a lock of the platform's own, statically initialised:
// nothing runs at load time and no C++ threading runtime is linked. encode
// holds the encoder's and decode the decoder's, so a caller's call is one
// unbroken run of its coder's stream, and an encode still runs beside a
// decode. open and close hold both, always the encoder's first: they run
// alone, and a coding call sees the codec open or closed, never in between.
#ifdef _WIN32
using Lock = SRWLOCK;
Lock encoder_lock = SRWLOCK_INIT;
Lock decoder_lock = SRWLOCK_INIT;
void acquire(Lock* lock) { AcquireSRWLockExclusive(lock); }
void release(Lock* lock) { ReleaseSRWLockExclusive(lock); }
#else
using Lock = pthread_mutex_t;
Lock encoder_lock = PTHREAD_MUTEX_INITIALIZER;
Lock decoder_lock = PTHREAD_MUTEX_INITIALIZER;
void acquire(Lock* lock) { pthread_mutex_lock(lock); }
void release(Lock* lock) { pthread_mutex_unlock(lock); }
#endif

// Holds a lock for the rest of the scope.
class Held {
  Lock& lock_;

 public:
  explicit Held(Lock& lock) : lock_(lock) { acquire(&lock_); }
  ~Held() { release(&lock_); }
  Held(const Held&) = delete;
  Held& operator=(const Held&) = delete;
};

// Without a codec state the process cannot go on; the VM ends with it. The
// line goes out as its bytes: on Windows through the standard error handle,
// since the C runtime's stderr is in text mode and would send CR LF.
[[noreturn]] void fail(const char* message, size_t length) {
#ifdef _WIN32
  DWORD written = 0;
  WriteFile(GetStdHandle(STD_ERROR_HANDLE), message, DWORD(length), &written, nullptr);
#else
  fwrite(message, 1, length, stderr);
#endif
  exit(2);
}

template <size_t N>
[[noreturn]] void fail(const char (&message)[N]) {
  fail(message, N - 1);
}

// A null array that the call is about to touch: NullPointerException for the
// caller, as a Java method would throw. The VM does not survive a null array
// in a region call, so none is made.
bool throwIfNull(JNIEnv* env, jarray array, const char* name) {
  if (array != nullptr) return false;
  if (jclass npe = env->FindClass("java/lang/NullPointerException")) env->ThrowNew(npe, name);
  return true;
}

}  // namespace

extern "C" {

JNIEXPORT jint JNICALL Java_com_lullwatch_AudioCodec_open(JNIEnv*, jclass) {
  Held encoder(encoder_lock);
  Held decoder(decoder_lock);
  const int was_open = codec_open;
  codec_open = was_open + 1;
  if (was_open != 0) return 0;

  gsm0610_enc_state = gsm0610_init(nullptr, GSM0610_PACKING_VOIP);
  if (gsm0610_enc_state == nullptr) fail("    Cannot create encoder\n");
  gsm0610_dec_state = gsm0610_init(nullptr, GSM0610_PACKING_VOIP);
  if (gsm0610_dec_state == nullptr) fail("    Cannot create decoder\n");
  return 0;
}

// One frame for each started block of 160 samples; the frames go one after
// another from index 0 of the destination. The first failed array access
// (its exception is then pending) ends the call: nothing after it is coded or
// written, and the result counts the bytes already in the destination. A null
// array ends it before anything is coded, unless no array is touched at all.
JNIEXPORT jint JNICALL Java_com_lullwatch_AudioCodec_encode(JNIEnv* env, jclass, jshortArray samples,
                                                            jint first, jbyteArray frames, jint count) {
  Held coder(encoder_lock);
  if (codec_open == 0 || count <= 0) return 0;
  if (throwIfNull(env, samples, "samples") || throwIfNull(env, frames, "frames")) return 0;

  int16_t frame[kFrameSamples];
  uint8_t code[kScratchSize];
  jint written = 0;
  // 64-bit positions: i steps past the largest int without wrapping. A start
  // beyond the int range is never reached, since the region before it already
  // ran past the end of any Java array and ended the call.
  for (int64_t i = 0; i < count; i += kFrameSamples) {
    env->GetShortArrayRegion(samples, jsize(first + i), kFrameSamples, frame);
    if (env->ExceptionCheck()) break;
    const int produced = gsm0610_encode(gsm0610_enc_state, code, frame, kFrameSamples);
    env->SetByteArrayRegion(frames, written, produced, reinterpret_cast<const jbyte*>(code));
    if (env->ExceptionCheck()) break;
    written += produced;
  }
  return written;
}

// Decodes each whole 33-byte frame of the first count bytes in turn, 160
// samples each, to consecutive places of the destination. A trailing partial
// frame is ignored, so nothing is decoded from bytes that were not copied in.
// A null array that the call would touch ends it before anything is decoded.
JNIEXPORT jint JNICALL Java_com_lullwatch_AudioCodec_decode(JNIEnv* env, jclass, jbyteArray data,
                                                            jshortArray samples, jint count) {
  Held coder(decoder_lock);
  if (codec_open == 0) return 0;

  uint8_t code[kScratchSize];
  int16_t amp[kScratchSize];
  if (count < 0) {
    // JNI rejects the negative length with ArrayIndexOutOfBoundsException,
    // which the caller sees; nothing is copied.
    if (throwIfNull(env, data, "data")) return 0;
    env->GetByteArrayRegion(data, 0, count, reinterpret_cast<jbyte*>(code));
    return 0;
  }
  if (count < kFrameBytes) return 0;  // no whole frame: no array is touched
  if (throwIfNull(env, data, "data") || throwIfNull(env, samples, "samples")) return 0;
  jint decoded = 0;
  for (jint offset = 0; count - offset >= kFrameBytes; offset += kFrameBytes) {
    env->GetByteArrayRegion(data, offset, kFrameBytes, reinterpret_cast<jbyte*>(code));
    if (env->ExceptionCheck()) break;
    const int produced = gsm0610_decode(gsm0610_dec_state, amp, code, kFrameBytes);
    env->SetShortArrayRegion(samples, decoded, produced, amp);
    if (env->ExceptionCheck()) break;
    decoded += produced;
  }
  return decoded;
}

// An unmatched close leaves the codec closed. The last close frees both
// states; the next open makes new ones.
JNIEXPORT void JNICALL Java_com_lullwatch_AudioCodec_close(JNIEnv*, jclass) {
  Held encoder(encoder_lock);
  Held decoder(decoder_lock);
  if (codec_open == 0) return;
  codec_open = codec_open - 1;
  if (codec_open != 0) return;

  gsm0610_release(gsm0610_enc_state);
  gsm0610_release(gsm0610_dec_state);
  gsm0610_free(gsm0610_enc_state);
  gsm0610_free(gsm0610_dec_state);
  gsm0610_enc_state = nullptr;
  gsm0610_dec_state = nullptr;
}

}  // extern "C"
