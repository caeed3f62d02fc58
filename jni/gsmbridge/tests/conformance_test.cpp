// gsmbridge against libgsm, an independent GSM 06.10 implementation whose
// frames use the same RTP packing: several seconds of a speech-like signal
// must code to the same bytes and decode to the same samples.
#include <gsm.h>
#include <gtest/gtest.h>

#include <vector>

#include "fake_jni.h"
#include "gsmbridge_natives.h"
#include "speech_signal.h"

namespace {

TEST(Conformance, FramesAndSamplesMatchLibgsm) {
  constexpr int kSeconds = 6;
  const std::vector<jshort> speech = speechSignal(8000 * kSeconds);
  const AudioCodecNatives& n = AudioCodecNatives::get();
  fakejni::FakeEnv f;
  JNIEnv* env = f.env();

  gsm encoder = gsm_create();
  gsm decoder = gsm_create();
  n.open(env, nullptr);
  jbyteArray frame = f.byteArray(33);
  jshortArray pcm = f.shortArray(160);
  int differingFrames = 0;
  int differingSamples = 0;
  for (std::size_t i = 0; i < speech.size(); i += 160) {
    std::vector<jshort> block(speech.begin() + i, speech.begin() + i + 160);
    ASSERT_EQ(33, n.encode(env, nullptr, f.shortArray(block), 0, frame, 160));
    gsm_frame reference;
    gsm_encode(encoder, block.data(), reference);
    const std::vector<jbyte> ours = f.bytes(frame);
    if (std::vector<jbyte>(reference, reference + 33) != ours) ++differingFrames;

    ASSERT_EQ(160, n.decode(env, nullptr, frame, pcm, 33));
    gsm_signal expected[160];
    ASSERT_EQ(0, gsm_decode(decoder, reinterpret_cast<gsm_byte*>(const_cast<jbyte*>(ours.data())), expected));
    const std::vector<jshort> decoded = f.shorts(pcm);
    for (int s = 0; s < 160; ++s) differingSamples += decoded[s] != expected[s];
  }
  n.close(env, nullptr);
  gsm_destroy(encoder);
  gsm_destroy(decoder);
  EXPECT_EQ(0, differingFrames) << "of " << speech.size() / 160;
  EXPECT_EQ(0, differingSamples);
  EXPECT_FALSE(f.pending());
}

}  // namespace
