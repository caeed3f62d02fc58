// The benchmark's direct path: spandsp and libgsm called from a plain C loop
// over the same frames the Java side codes, timed here around the loop alone,
// so the figures hold the codec's own work and nothing of JNI.
#include <jni.h>

#include <stdint.h>
#include <stdlib.h>
#include <time.h>

#include <gsm.h>
#include <spandsp/telephony.h>
#include <spandsp/gsm0610.h>

enum { SPANDSP = 0, LIBGSM = 1 };  // GsmBench.SPANDSP, GsmBench.LIBGSM
enum { FRAME_SAMPLES = 160, FRAME_BYTES = 33 };

static int64_t now_ns(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return (int64_t)t.tv_sec * 1000000000 + t.tv_nsec;
}

// Encodes `count` frames of `pcm` into `frames` with a fresh encoder; returns
// the nanoseconds of the coding loop.
JNIEXPORT jlong JNICALL Java_com_lullwatch_bench_GsmBench_encodeDirect(JNIEnv* env, jclass cls, jint codec,
                                                                      jshortArray pcm, jbyteArray frames,
                                                                      jint count) {
  (void)cls;
  int16_t* in = malloc((size_t)count * FRAME_SAMPLES * sizeof *in);
  uint8_t* out = malloc((size_t)count * FRAME_BYTES);
  (*env)->GetShortArrayRegion(env, pcm, 0, count * FRAME_SAMPLES, in);
  int64_t start = 0, elapsed = 0;
  if (codec == SPANDSP) {
    gsm0610_state_t* s = gsm0610_init(NULL, GSM0610_PACKING_VOIP);
    start = now_ns();
    for (int f = 0; f < count; f++) gsm0610_encode(s, out + f * FRAME_BYTES, in + f * FRAME_SAMPLES, FRAME_SAMPLES);
    elapsed = now_ns() - start;
    gsm0610_free(s);
  } else {
    gsm g = gsm_create();
    start = now_ns();
    for (int f = 0; f < count; f++) gsm_encode(g, in + f * FRAME_SAMPLES, out + f * FRAME_BYTES);
    elapsed = now_ns() - start;
    gsm_destroy(g);
  }
  (*env)->SetByteArrayRegion(env, frames, 0, count * FRAME_BYTES, (const jbyte*)out);
  free(out);
  free(in);
  return elapsed;
}

// Decodes `count` frames into `pcm` with a fresh decoder; returns the
// nanoseconds of the coding loop.
JNIEXPORT jlong JNICALL Java_com_lullwatch_bench_GsmBench_decodeDirect(JNIEnv* env, jclass cls, jint codec,
                                                                      jbyteArray frames, jshortArray pcm,
                                                                      jint count) {
  (void)cls;
  uint8_t* in = malloc((size_t)count * FRAME_BYTES);
  int16_t* out = malloc((size_t)count * FRAME_SAMPLES * sizeof *out);
  (*env)->GetByteArrayRegion(env, frames, 0, count * FRAME_BYTES, (jbyte*)in);
  int64_t start = 0, elapsed = 0;
  if (codec == SPANDSP) {
    gsm0610_state_t* s = gsm0610_init(NULL, GSM0610_PACKING_VOIP);
    start = now_ns();
    for (int f = 0; f < count; f++) gsm0610_decode(s, out + f * FRAME_SAMPLES, in + f * FRAME_BYTES, FRAME_BYTES);
    elapsed = now_ns() - start;
    gsm0610_free(s);
  } else {
    gsm g = gsm_create();
    start = now_ns();
    for (int f = 0; f < count; f++) gsm_decode(g, in + f * FRAME_BYTES, out + f * FRAME_SAMPLES);
    elapsed = now_ns() - start;
    gsm_destroy(g);
  }
  (*env)->SetShortArrayRegion(env, pcm, 0, count * FRAME_SAMPLES, out);
  free(out);
  free(in);
  return elapsed;
}

// The JNI calls that AudioCodec.encode and AudioCodec.decode make for each
// frame, without the coding: what the bridge adds to the codec's work.
JNIEXPORT jlong JNICALL Java_com_lullwatch_bench_GsmBench_encodeCopies(JNIEnv* env, jclass cls, jshortArray pcm,
                                                                      jbyteArray frames, jint count) {
  (void)cls;
  int16_t frame[FRAME_SAMPLES];
  uint8_t code[FRAME_BYTES] = {0};
  int64_t start = now_ns();
  for (int f = 0; f < count; f++) {
    (*env)->GetShortArrayRegion(env, pcm, f * FRAME_SAMPLES, FRAME_SAMPLES, frame);
    if ((*env)->ExceptionCheck(env)) break;
    code[0] = (uint8_t)frame[0];
    (*env)->SetByteArrayRegion(env, frames, 0, FRAME_BYTES, (const jbyte*)code);
    if ((*env)->ExceptionCheck(env)) break;
  }
  return now_ns() - start;
}

JNIEXPORT jlong JNICALL Java_com_lullwatch_bench_GsmBench_decodeCopies(JNIEnv* env, jclass cls, jbyteArray frames,
                                                                      jshortArray pcm, jint count) {
  (void)cls;
  uint8_t code[FRAME_BYTES];
  int16_t amp[FRAME_SAMPLES] = {0};
  int64_t start = now_ns();
  for (int f = 0; f < count; f++) {
    (*env)->GetByteArrayRegion(env, frames, f * FRAME_BYTES, FRAME_BYTES, (jbyte*)code);
    if ((*env)->ExceptionCheck(env)) break;
    amp[0] = code[0];
    (*env)->SetShortArrayRegion(env, pcm, 0, FRAME_SAMPLES, amp);
    if ((*env)->ExceptionCheck(env)) break;
  }
  return now_ns() - start;
}
