// The codec session through its JNI entry points and a fake JNIEnv. Built
// twice: linked with gsmbridge.cpp on Linux, and against the built gsmbridge.dll
// under Wine; both must give the same results.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "fake_jni.h"
#include "digest.h"
#include "gsmbridge_natives.h"
#include "speech_signal.h"

using fakejni::FakeEnv;

namespace {

// The class name the fake reports as pending when a native's array region access falls outside the
// array, as the JVM's Get/Set<Type>ArrayRegion functions throw.
const char* const kOutOfBounds = "java/lang/ArrayIndexOutOfBoundsException";

// Each test leaves the process-wide codec closed, as it found it.
class CodecSession : public ::testing::Test {
 protected:
  // Every test calls the natives through this one table. The codec behind it is process-wide, so
  // each test must close every open it makes.
  const AudioCodecNatives& n = AudioCodecNatives::get();
  FakeEnv f;
  // Initialised from f, so it must stay declared after f: members are built in declaration order.
  JNIEnv* env = f.env();

  // The fixture passes null where the JVM passes the receiver; the tests expect every open to
  // answer 0.
  jint open() { return n.open(env, nullptr); }
  void close() { n.close(env, nullptr); }
  // count is in samples and the result in bytes written, 33 per started block of 160; first
  // indexes the source only.
  jint encode(jshortArray s, jint first, jbyteArray d, jint count) { return n.encode(env, nullptr, s, first, d, count); }
  // Here count is in bytes of the source and the result is in samples written, 160 per whole
  // 33-byte frame.
  jint decode(jbyteArray s, jshortArray d, jint count) { return n.decode(env, nullptr, s, d, count); }

  // Frames of `samples` coded in a fresh open period.
  std::vector<jbyte> freshEncode(const std::vector<jshort>& samples) {
    open();
    // Room for one 33-byte frame per started block of 160 samples: 161 samples give (161 + 159) /
    // 160 = 2 frames, 66 bytes.
    jbyteArray out = f.byteArray(jsize(33 * ((samples.size() + 159) / 160)));
    encode(f.shortArray(samples), 0, out, jint(samples.size()));
    // Closing at once means every call starts from a newly opened codec, so the output can serve
    // as the expected bytes for the same input.
    close();
    return f.bytes(out);
  }
};

// With nothing open, no JNI function may be called at all, so neither array is read or written.
TEST_F(CodecSession, ClosedCodecReturnsZeroAndTouchesNothing) {
  jshortArray pcm = f.shortArray(160, 7);
  jbyteArray gsm = f.byteArray(33, 5);
  EXPECT_EQ(0, encode(pcm, 0, gsm, 160));
  EXPECT_EQ(0, decode(gsm, pcm, 33));
  close();  // unmatched: the count stays at 0
  EXPECT_EQ(0, encode(pcm, 0, gsm, 160));
  EXPECT_TRUE(f.calls.empty());
  EXPECT_EQ(std::vector<jbyte>(33, 5), f.bytes(gsm));
  EXPECT_EQ(std::vector<jshort>(160, 7), f.shorts(pcm));
}

// Opens nest: the codec stays usable until the closes match the opens, and after that it codes
// nothing.
TEST_F(CodecSession, NestedOpensShareOneCodecUntilTheLastClose) {
  jshortArray pcm = f.shortArray(speechSignal(160));
  jbyteArray gsm = f.byteArray(33);
  EXPECT_EQ(0, open());
  EXPECT_EQ(0, open());
  close();
  EXPECT_EQ(33, encode(pcm, 0, gsm, 160));
  close();
  EXPECT_EQ(0, encode(pcm, 0, gsm, 160));
  EXPECT_EQ(0, decode(gsm, pcm, 33));
  // An unmatched close does not leave a debt that swallows the next open.
  close();
  EXPECT_EQ(0, open());
  EXPECT_EQ(33, encode(pcm, 0, gsm, 160));
  close();
  EXPECT_EQ(0, encode(pcm, 0, gsm, 160));
}

// samplesRead counts only whole frames read. For example, 161 reads two frames of the 320-sample
// source and writes 66 bytes. Counts of 0 or below read and write nothing.
TEST_F(CodecSession, EncodeCodesOneFramePerStartedBlockOf160) {
  struct Case {
    jint count;
    jint expected;
    int samplesRead;
  } cases[] = {{160, 33, 160}, {320, 66, 320}, {161, 66, 320}, {1, 33, 160}, {0, 0, 0}, {-1, 0, 0}, {INT_MIN, 0, 0}};
  open();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    f.calls.clear();
    jbyteArray gsm = f.byteArray(70, 9);
    EXPECT_EQ(c.expected, encode(f.shortArray(speechSignal(320)), 0, gsm, c.count));
    // One region read per frame coded.
    EXPECT_EQ(c.samplesRead / 160, f.count("GetShortArrayRegion"));
    const std::vector<jbyte> out = f.bytes(gsm);
    // Bytes past those written keep the fill value 9.
    for (int i = 0; i < 70; ++i) {
      if (i < c.expected) continue;
      EXPECT_EQ(9, out[i]) << "byte " << i << " written";
    }
    // Each coded frame's first byte carries 0xD in its top four bits.
    for (int frame = 0; frame < c.expected / 33; ++frame) EXPECT_EQ(0xD0, out[33 * frame] & 0xF0);
  }
  close();
  // No case, the non-positive counts included, leaves an exception pending.
  EXPECT_FALSE(f.pending());
}

TEST_F(CodecSession, EncodeReadsFromTheFirstIndexAndWritesFromZero) {
  const std::vector<jshort> speech = speechSignal(480);
  const std::vector<jbyte> expected = freshEncode(speech);

  // 37 filler samples of 1000 come before the speech. Encoding from index 37 must therefore match
  // freshEncode of the speech alone: 480 samples, three frames, 99 bytes written from gsm[0].
  std::vector<jshort> shifted(37, 1000);
  shifted.insert(shifted.end(), speech.begin(), speech.end());
  open();
  jbyteArray gsm = f.byteArray(99);
  EXPECT_EQ(99, encode(f.shortArray(shifted), 37, gsm, 480));
  close();
  EXPECT_EQ(expected, f.bytes(gsm));
}

TEST_F(CodecSession, AFreshOpenPeriodCodesTheSameInputTheSameWay) {
  const std::vector<jshort> speech = speechSignal(1600);
  // 1600 samples make ten frames, 330 bytes.
  const std::vector<jbyte> first = freshEncode(speech);
  EXPECT_EQ(first, freshEncode(speech));

  auto freshDecode = [&] {
    open();
    jshortArray pcm = f.shortArray(1600);
    EXPECT_EQ(1600, decode(f.byteArray(first), pcm, jint(first.size())));
    close();
    return f.shorts(pcm);
  };
  // The decoder, too, starts afresh with each open period.
  EXPECT_EQ(freshDecode(), freshDecode());
}

// A nested open and close in the middle of a period keeps both streams'
// history: a codec made afresh there would code the second half differently.
TEST_F(CodecSession, ANestedOpenAndCloseLeaveTheStreamsAsTheyWere) {
  const std::vector<jshort> speech = speechSignal(1600);
  const std::vector<jbyte> frames = freshEncode(speech);
  // Codes each half (800 samples, five frames, 165 bytes) in a separate call within one open
  // period. The decode side is fed the halves of frames, not what this run just encoded. With
  // nested set, an extra open and close falls between the halves.
  auto codeInTwoHalves = [&](bool nested, std::vector<jbyte>& encoded, std::vector<jshort>& decoded) {
    open();
    jbyteArray gsm = f.byteArray(165);
    jshortArray pcm = f.shortArray(800);
    for (int half = 0; half < 2; ++half) {
      if (half == 1 && nested) {
        open();
        close();
      }
      std::vector<jshort> samples(speech.begin() + 800 * half, speech.begin() + 800 * (half + 1));
      std::vector<jbyte> code(frames.begin() + 165 * half, frames.begin() + 165 * (half + 1));
      ASSERT_EQ(165, encode(f.shortArray(samples), 0, gsm, 800));
      ASSERT_EQ(800, decode(f.byteArray(code), pcm, 165));
      const std::vector<jbyte> e = f.bytes(gsm);
      const std::vector<jshort> d = f.shorts(pcm);
      encoded.insert(encoded.end(), e.begin(), e.end());
      decoded.insert(decoded.end(), d.begin(), d.end());
    }
    close();
  };
  std::vector<jbyte> encodedOnce, encodedNested;
  std::vector<jshort> decodedOnce, decodedNested;
  codeInTwoHalves(false, encodedOnce, decodedOnce);
  codeInTwoHalves(true, encodedNested, decodedNested);
  // Split into two calls, the stream still matches one call over all of it.
  EXPECT_EQ(frames, encodedOnce);
  EXPECT_EQ(encodedOnce, encodedNested);
  EXPECT_EQ(decodedOnce, decodedNested);
}

TEST_F(CodecSession, DecodeCodesEachWholeFrameAndNothingElse) {
  const std::vector<jbyte> frames = freshEncode(speechSignal(480));  // 99 bytes
  // Counts 1 and 32 hold no whole frame and give 0. A count of 70 holds two whole frames, so it
  // gives 320 samples, and its last 4 bytes go unused.
  struct Case {
    jint count;
    jint expected;
  } cases[] = {{33, 160}, {0, 0}, {1, 0}, {32, 0}, {66, 320}, {70, 320}, {99, 480}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.count);
    open();
    f.calls.clear();
    jshortArray pcm = f.shortArray(500, 3);
    EXPECT_EQ(c.expected, decode(f.byteArray(frames), pcm, c.count));
    // One region read per whole frame decoded.
    EXPECT_EQ(c.expected / 160, f.count("GetByteArrayRegion"));
    const std::vector<jshort> out = f.shorts(pcm);
    // Samples past those written keep the fill value 3.
    for (int i = c.expected; i < 500; ++i) ASSERT_EQ(3, out[i]) << "sample " << i << " written";
    close();
  }

  // A partial frame leaves the decoder's history as it was.
  auto decodeAfter = [&](jint partial) {
    open();
    jshortArray pcm = f.shortArray(160);
    // Feeds 20 bytes, less than a frame. If they reached the decoder, the frame decoded next would
    // differ from the one decoded after 0 bytes.
    decode(f.byteArray(frames), pcm, partial);
    decode(f.byteArray(frames), pcm, 33);
    close();
    return f.shorts(pcm);
  };
  EXPECT_EQ(decodeAfter(0), decodeAfter(20));
}

// The first failed array access ends the call: its exception stays pending
// for the Java caller, no JNI function is called after it, nothing further
// is coded or written, and the codec stays usable.
TEST_F(CodecSession, AnArrayAccessOutOfBoundsEndsTheCall) {
  // 320 samples give two frames, 66 bytes, which the decoding cases use as their source.
  const std::vector<jbyte> frames = freshEncode(speechSignal(320));
  // expected counts what was written before the failing access. With a 200-sample source and a
  // count of 320, the first frame codes and the second read fails, giving 33. With INT_MAX as the
  // count, two frames code and the third read fails, giving 66. A negative count throws in decode.
  struct Case {
    const char* what;
    bool encoding;
    jsize sourceLength;
    jint first;
    jsize destinationLength;
    jint count;
    jint expected;
  } cases[] = {
      {"samples for one frame of two", true, 200, 0, 66, 320, 33},
      {"negative first index", true, 320, -1, 66, 160, 0},
      {"first index near the largest int", true, 320, INT_MAX - 100, 66, INT_MAX, 0},
      {"largest count, two frames of samples", true, 320, 0, 66, INT_MAX, 66},
      {"destination for one frame of two", true, 320, 0, 40, 320, 33},
      {"no room in the destination", true, 320, 0, 32, 160, 0},
      {"source shorter than the count", false, 40, 0, 320, 66, 160},
      {"negative byte count", false, 66, 0, 320, -1, 0},
      {"destination for one frame of two", false, 66, 0, 200, 66, 160},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A fresh fake per case, so each case starts with no pending exception, call record or
    // violation.
    FakeEnv g;
    JNIEnv* e = g.env();
    n.open(e, nullptr);
    jint got;
    if (c.encoding) {
      jbyteArray gsm = g.byteArray(c.destinationLength, 9);
      got = n.encode(e, nullptr, g.shortArray(speechSignal(c.sourceLength)), c.first, gsm, c.count);
      const std::vector<jbyte> out = g.bytes(gsm);
      // Past what was reported written, the destination keeps its fill: a frame that could not be
      // stored leaves no partial bytes.
      for (jsize i = got; i < c.destinationLength; ++i) ASSERT_EQ(9, out[i]) << "byte " << i;
    } else {
      std::vector<jbyte> source(frames.begin(), frames.begin() + c.sourceLength);
      jshortArray pcm = g.shortArray(c.destinationLength, 3);
      got = n.decode(e, nullptr, g.byteArray(source), pcm, c.count);
      const std::vector<jshort> out = g.shorts(pcm);
      for (jsize i = got; i < c.destinationLength; ++i) ASSERT_EQ(3, out[i]) << "sample " << i;
    }
    EXPECT_EQ(c.expected, got);
    EXPECT_EQ(kOutOfBounds, g.pendingClass());
    // gtest builds the streamed message only on failure, so front() is never taken on an empty
    // list.
    EXPECT_TRUE(g.violations.empty()) << g.violations.front();

    g.clear();
    jbyteArray gsm = g.byteArray(33);
    // One frame of silence each way shows that the codec still codes after the failed call.
    EXPECT_EQ(33, n.encode(e, nullptr, g.shortArray(160), 0, gsm, 160));
    EXPECT_EQ(160, n.decode(e, nullptr, gsm, g.shortArray(160), 33));
    // Balances the open at the top of the case, so the process-wide count returns to 0.
    n.close(e, nullptr);
  }
}

// A null array that the call would touch throws NullPointerException in the
// caller, and the call returns 0 without coding or writing anything: a later
// frame codes as right after open. The null never reaches JNI (the fake ends
// the program if it does, as the JVM would crash). A null that the call would
// not touch changes nothing.
TEST_F(CodecSession, ANullArrayThrowsOnlyWhereTheCallWouldTouchIt) {
  const char* const kNull = "java/lang/NullPointerException";
  // What a fresh open period makes of this signal, and below it, what a fresh decoder makes of
  // that frame; the follow-up checks compare against both.
  const std::vector<jbyte> frame = freshEncode(speechSignal(160));
  open();
  jshortArray freshPcm = f.shortArray(160);
  decode(f.byteArray(frame), freshPcm, 33);
  close();
  const std::vector<jshort> decoded = f.shorts(freshPcm);
  // Where two faults meet, the table fixes which is reported. A null destination with a decode
  // count of -1 reports out of bounds, while a null source with that count reports the null. An
  // empty thrown expects nothing pending.
  struct Case {
    const char* what;
    bool open, encoding, nullSource, nullDestination;
    jint count;
    const char* thrown;
  } cases[] = {
      {"encode, null samples", true, true, true, false, 160, kNull},
      {"encode, null frames", true, true, false, true, 160, kNull},
      {"encode, both null", true, true, true, true, 320, kNull},
      {"decode, null data", true, false, true, false, 33, kNull},
      {"decode, null samples", true, false, false, true, 33, kNull},
      {"decode, null data and a negative count", true, false, true, false, -1, kNull},
      {"decode, null samples and a negative count", true, false, false, true, -1, kOutOfBounds},
      {"encode while closed", false, true, true, true, 160, ""},
      {"encode 0 samples", true, true, true, true, 0, ""},
      {"encode a negative count", true, true, true, true, -160, ""},
      {"decode while closed", false, false, true, true, 33, ""},
      {"decode 0 bytes", true, false, true, true, 0, ""},
      {"decode less than a frame", true, false, true, true, 32, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.open) open();
    f.calls.clear();
    jshortArray pcm = f.shortArray(160, 3);
    jbyteArray gsm = f.byteArray(66, 9);
    if (c.encoding) {
      EXPECT_EQ(0, encode(c.nullSource ? nullptr : pcm, 0, c.nullDestination ? nullptr : gsm, c.count));
    } else {
      EXPECT_EQ(0, decode(c.nullSource ? nullptr : gsm, c.nullDestination ? nullptr : pcm, c.count));
    }
    EXPECT_EQ(c.thrown, f.pendingClass());
    EXPECT_TRUE(f.violations.empty()) << f.violations.front();
    // Only the cases that throw may have made JNI calls.
    if (*c.thrown == '\0') {
      EXPECT_TRUE(f.calls.empty());
    }
    EXPECT_EQ(std::vector<jbyte>(66, 9), f.bytes(gsm));
    EXPECT_EQ(std::vector<jshort>(160, 3), f.shorts(pcm));
    f.clear();
    // A closed case has no open period to continue, so there is nothing to follow up.
    if (!c.open) continue;

    jbyteArray next = f.byteArray(33);
    // Matching a fresh period's frame shows that the failed call fed nothing into the encoder's
    // history; the decode check does the same for the decoder.
    EXPECT_EQ(33, encode(f.shortArray(speechSignal(160)), 0, next, 160));
    EXPECT_EQ(frame, f.bytes(next));
    EXPECT_EQ(160, decode(f.byteArray(frame), pcm, 33));
    EXPECT_EQ(decoded, f.shorts(pcm));
    close();
  }
}

// Recorded once; a build that codes differently fails here.
TEST_F(CodecSession, CodesTheReferenceSignalAsRecorded) {
  const std::vector<jshort> speech = speechSignal(8000);
  const std::vector<jbyte> frames = freshEncode(speech);
  // 8000 samples make 50 frames of 33 bytes.
  ASSERT_EQ(33u * 50, frames.size());
  // A digest of all 1650 coded bytes, checked against the recorded value.
  EXPECT_EQ(14278349224058338667ull, digest(frames.data(), frames.size()));

  open();
  std::vector<jshort> decoded;
  jbyteArray frame = f.byteArray(33);
  jshortArray pcm = f.shortArray(160);
  // One frame per call, all within one open period, so the decoder's history carries from frame to
  // frame.
  for (std::size_t i = 0; i < frames.size(); i += 33) {
    frame = f.byteArray(std::vector<jbyte>(frames.begin() + i, frames.begin() + i + 33));
    ASSERT_EQ(160, decode(frame, pcm, 33));
    const std::vector<jshort> out = f.shorts(pcm);
    decoded.insert(decoded.end(), out.begin(), out.end());
  }
  close();
  // Two bytes per sample for the digest.
  EXPECT_EQ(14814171654570393044ull, digest(decoded.data(), decoded.size() * 2));
}

}  // namespace
