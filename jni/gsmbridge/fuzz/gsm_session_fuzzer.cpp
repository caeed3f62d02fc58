// libFuzzer harness for gsmbridge's codec session: each input is a script of
// open, encode, decode and close calls through the fake JNIEnv, with array
// lengths, first indices, counts and contents taken from the input.
//
// Script, read front to back (bytes past the end read as 0), at most 64 calls:
//   call    one byte, % 4: 0 open, 1 encode, 2 decode, 3 close
//   encode  array (short[] samples), int first, u16 destination length, int count
//   decode  array (byte[] data), u16 destination length, int count
//   array   u16 length (% 4097; 0xFFFF is a null array), then a content byte, % 4:
//           0 a speech-like signal (short[]) or noise (byte[]),
//           1 taken raw from the script, 2 noise seeded by the byte,
//           3 the destination of the last encode (decode only; noise otherwise)
//   u16 destination length: likewise 0xFFFF for a null array
//   int     a mode byte and four bytes v (little endian); the mode picks 0, a
//           small value, a frame multiple, one near it, a length plus a little
//           (the source's, or for a count the part after the first index),
//           just under INT_MAX, just over INT_MIN, or v as it is
//
// After each call: no JNI call was made with an exception pending, the result
// and the exception match what the arrays allow (a null array that the call
// would touch: NullPointerException and no region call at all; otherwise the
// call ends at its first region outside an array), nothing beyond the result
// was written and the source is as it was. A null array reaching a region
// call ends the run in the fake JNIEnv, as it would crash the JVM. Each script
// closes what it opened, so the process-wide codec starts every input closed.
#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fake_jni.h"
#include "fuzz_check.h"
#include "gsmbridge_natives.h"
#include "speech_signal.h"

using fakejni::FakeEnv;

namespace {

constexpr int kFrameSamples = 160;
constexpr int kFrameBytes = 33;
constexpr int kMaxLength = 4096;
constexpr int kMaxCalls = 64;
constexpr int kMaxOpens = 4;
constexpr jsize kNullArray = -1;
const char* const kOutOfBounds = "java/lang/ArrayIndexOutOfBoundsException";
const char* const kNullPointer = "java/lang/NullPointerException";

class Script {
 public:
  Script(const uint8_t* data, size_t size) : p_(data), end_(data + size) {}
  bool done() const { return p_ == end_; }
  uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  uint16_t u16() { return uint16_t(byte() | byte() << 8); }
  int32_t i32() {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(byte()) << (8 * i);
    return int32_t(v);
  }
  // Up to `size` raw bytes into `out`; the rest stays as it is.
  void bytes(void* out, size_t size) {
    const size_t n = size < size_t(end_ - p_) ? size : size_t(end_ - p_);
    if (n) std::memcpy(out, p_, n);
    p_ += n;
  }
  jsize length() {
    const uint16_t v = u16();
    return v == 0xFFFF ? kNullArray : jsize(v % (kMaxLength + 1));
  }

  // The values a region check is most likely to get wrong.
  jint pickInt(jint length, jint unit) {
    const uint8_t mode = byte();
    const int32_t v = i32();
    switch (mode % 8) {
      case 0: return 0;
      case 1: return int16_t(v);
      case 2: return unit * int8_t(v);
      case 3: return unit * int8_t(v) + int8_t(v >> 8);
      case 4: return length + int8_t(v);
      case 5: return INT_MAX - uint8_t(v);
      case 6: return INT_MIN + uint8_t(v);
      default: return v;
    }
  }

 private:
  const uint8_t* p_;
  const uint8_t* end_;
};

template <typename T>
std::vector<T> noise(jsize length, uint32_t seed) {
  std::vector<T> out(static_cast<size_t>(length));
  for (T& x : out) {
    seed = seed * 1664525u + 1013904223u;
    x = T(seed >> 16);
  }
  return out;
}

struct Session {
  const AudioCodecNatives& n = AudioCodecNatives::get();
  FakeEnv f;
  JNIEnv* env = f.env();
  int opens = 0;  // what codec_open should be
  jbyteArray lastFrames = nullptr;

  // Runs one native call and gives the class of the exception it left (""
  // for none), which the Java caller would now see thrown; then clears it.
  template <typename Call>
  std::string call(Call&& c) {
    f.calls.clear();
    c();
    if (!f.violations.empty()) {
      std::fprintf(stderr, "JNI %s called with an exception pending\n", f.violations.front().c_str());
      std::abort();
    }
    const std::string thrown = f.pendingClass();
    f.clear();
    return thrown;
  }

  bool regionCalls() const {
    for (const std::string& name : f.calls) {
      if (name.find("ArrayRegion") != std::string::npos) return true;
    }
    return false;
  }

  void open() {
    if (opens == kMaxOpens) return;
    jint result = -1;
    CHECK(call([&] { result = n.open(env, nullptr); }).empty());
    CHECK(result == 0);
    ++opens;
  }

  void close() {
    CHECK(call([&] { n.close(env, nullptr); }).empty());
    if (opens > 0) --opens;  // an unmatched close leaves the codec closed
  }

  std::vector<jshort> samples(Script& s, jsize length, uint8_t content) {
    switch (content % 4) {
      case 0: {
        static const std::vector<jshort> speech = speechSignal(kMaxLength);  // costly to make per call
        return std::vector<jshort>(speech.begin(), speech.begin() + length);
      }
      case 1: {
        std::vector<jshort> out(static_cast<size_t>(length));
        s.bytes(out.data(), out.size() * sizeof(jshort));
        return out;
      }
      default: return noise<jshort>(length, content);
    }
  }

  void encode(Script& s) {
    const jsize sourceLength = s.length();
    const bool nullSource = sourceLength == kNullArray;
    const std::vector<jshort> source = samples(s, nullSource ? 0 : sourceLength, s.byte());
    const jint first = s.pickInt(jint(source.size()), kFrameSamples);
    const jsize destinationLength = s.length();
    const bool nullDestination = destinationLength == kNullArray;
    // Near the samples left after the first index (bounded, so the pick cannot overflow).
    const jint left = jint(std::clamp<int64_t>(int64_t(source.size()) - first, -kMaxLength, kMaxLength));
    const jint count = s.pickInt(left, kFrameSamples);

    jshortArray pcm = nullSource ? nullptr : f.shortArray(source);
    std::vector<jbyte> before(nullDestination ? 0 : static_cast<size_t>(destinationLength));
    for (size_t i = 0; i < before.size(); ++i) before[i] = jbyte(0xA5 ^ i);
    jbyteArray gsm = nullDestination ? nullptr : f.byteArray(before);

    jint result = -1;
    const std::string thrown = call([&] { result = n.encode(env, nullptr, pcm, first, gsm, count); });
    const std::vector<jbyte> after = gsm ? f.bytes(gsm) : before;
    if (pcm) CHECK(f.shorts(pcm) == source);

    if (opens == 0 || count <= 0) {
      CHECK(result == 0 && thrown.empty() && f.calls.empty() && after == before);
      return;
    }
    // Both arrays would be touched: a null one is refused before any region.
    if (!pcm || !gsm) {
      CHECK(result == 0 && thrown == kNullPointer && !regionCalls() && after == before);
      return;
    }
    // Frames go out while both their samples and their place in the
    // destination lie inside the arrays.
    int64_t frames = 0;
    bool outside = false;
    for (int64_t i = 0; !outside && i < count; i += kFrameSamples) {
      const int64_t start = int64_t(first) + i;
      outside = start < 0 || start + kFrameSamples > sourceLength || kFrameBytes * (frames + 1) > destinationLength;
      if (!outside) ++frames;
    }
    CHECK(result == kFrameBytes * frames);
    CHECK(thrown == (outside ? kOutOfBounds : ""));
    for (jint i = 0; i < result; i += kFrameBytes) CHECK((after[size_t(i)] & 0xF0) == 0xD0);
    for (size_t i = size_t(result); i < after.size(); ++i) CHECK(after[i] == before[i]);
    lastFrames = gsm;
  }

  void decode(Script& s) {
    const jsize sourceLength = s.length();
    const uint8_t content = s.byte();
    jbyteArray gsm = nullptr;
    std::vector<jbyte> source;
    if (sourceLength == kNullArray) {
      // a null array: no content
    } else if (content % 4 == 3 && lastFrames) {
      gsm = lastFrames;
      source = f.bytes(gsm);
    } else {
      source = content % 4 == 1 ? std::vector<jbyte>(size_t(sourceLength)) : noise<jbyte>(sourceLength, content);
      if (content % 4 == 1) s.bytes(source.data(), source.size());
      gsm = f.byteArray(source);
    }
    const jsize destinationLength = s.length();
    const bool nullDestination = destinationLength == kNullArray;
    const jint count = s.pickInt(jint(source.size()), kFrameBytes);

    std::vector<jshort> before(nullDestination ? 0 : static_cast<size_t>(destinationLength));
    for (size_t i = 0; i < before.size(); ++i) before[i] = jshort(0x5A5A ^ i);
    jshortArray pcm = nullDestination ? nullptr : f.shortArray(before);

    jint result = -1;
    const std::string thrown = call([&] { result = n.decode(env, nullptr, gsm, pcm, count); });
    const std::vector<jshort> after = pcm ? f.shorts(pcm) : before;
    if (gsm) CHECK(f.bytes(gsm) == source);

    if (opens == 0 || count == 0) {
      CHECK(result == 0 && thrown.empty() && f.calls.empty() && after == before);
      return;
    }
    // A negative count touches the data (to have the count rejected), a
    // whole frame touches both arrays; a null one is refused before any region.
    const bool wholeFrame = count >= kFrameBytes;
    if ((!gsm && (count < 0 || wholeFrame)) || (!pcm && wholeFrame)) {
      CHECK(result == 0 && thrown == kNullPointer && !regionCalls() && after == before);
      return;
    }
    // Each whole frame of the count, while its bytes and its samples' place
    // lie inside the arrays; a negative count is itself outside.
    int64_t frames = 0;
    bool outside = count < 0;
    for (int64_t offset = 0; !outside && count - offset >= kFrameBytes; offset += kFrameBytes) {
      outside = offset + kFrameBytes > int64_t(source.size()) || kFrameSamples * (frames + 1) > destinationLength;
      if (!outside) ++frames;
    }
    CHECK(result == kFrameSamples * frames);
    CHECK(thrown == (outside ? kOutOfBounds : ""));
    for (size_t i = size_t(result); i < after.size(); ++i) CHECK(after[i] == before[i]);
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Script s(data, size);
  Session session;
  for (int calls = 0; calls < kMaxCalls && !s.done(); ++calls) {
    switch (s.byte() % 4) {
      case 0: session.open(); break;
      case 1: session.encode(s); break;
      case 2: session.decode(s); break;
      default: session.close(); break;
    }
  }
  while (session.opens > 0) session.close();
  return 0;
}
