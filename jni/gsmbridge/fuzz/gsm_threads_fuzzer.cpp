// libFuzzer harness for gsmbridge's natives called from several threads at
// once, as unordered Java threads would call them. Each input is a script
// dealt out to 2 to 4 threads, each with its own fake JNIEnv, started
// together:
//   byte 0          number of threads, 2 + byte % 3
//   then per call   one byte, dealt to the threads in turn; % 4:
//                   0 open, 1 close (of an open this thread made),
//                   2 encode of 1 to 4 frames, 3 decode of 1 to 4 frames
//                   (the frame count is (byte / 4) % 4 + 1)
// Every thread closes what it opened when its calls run out.
//
// Checks: a thread holding an open always gets all its frames coded; one
// without gets all of them or nothing; the process lives; and once every
// thread has closed what it opened, the codec is closed.
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "fake_jni.h"
#include "fuzz_check.h"
#include "fuzz_input.h"
#include "gsmbridge_natives.h"
#include "speech_signal.h"

using fakejni::FakeEnv;

namespace {

constexpr int kMaxCalls = 48;  // per thread

const std::vector<jshort>& speech() {
  static const std::vector<jshort> samples = speechSignal(160 * 4);
  return samples;
}

void run(const std::vector<uint8_t>& calls) {
  const AudioCodecNatives& n = AudioCodecNatives::get();
  FakeEnv f;
  JNIEnv* env = f.env();
  int opens = 0;
  jbyteArray code = f.byteArray(33 * 4);
  jshortArray pcm = f.shortArray(160 * 4);
  jshortArray samples = f.shortArray(speech());
  for (uint8_t call : calls) {
    const jint frames = (call / 4) % 4 + 1;
    switch (call % 4) {
      case 0:
        CHECK(n.open(env, nullptr) == 0);
        ++opens;
        break;
      case 1:
        if (opens == 0) break;
        n.close(env, nullptr);
        --opens;
        break;
      case 2: {
        const jint written = n.encode(env, nullptr, samples, 0, code, 160 * frames);
        CHECK(written == 33 * frames || (opens == 0 && written == 0));
        break;
      }
      default: {
        const jint written = n.decode(env, nullptr, code, pcm, 33 * frames);
        CHECK(written == 160 * frames || (opens == 0 && written == 0));
        break;
      }
    }
    CHECK(!f.pending());
    f.calls.clear();
  }
  for (; opens > 0; --opens) n.close(env, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  speech();  // made once, before any thread runs
  FuzzInput in(data, size);
  const int threads = 2 + in.byte() % 3;
  std::vector<std::vector<uint8_t>> calls(threads);
  for (int i = 0; !in.done() && i < threads * kMaxCalls; ++i) calls[i % threads].push_back(in.byte());

  std::vector<std::thread> running;
  for (const std::vector<uint8_t>& mine : calls) running.emplace_back(run, std::cref(mine));
  for (std::thread& t : running) t.join();

  FakeEnv f;
  jbyteArray code = f.byteArray(33);
  CHECK(AudioCodecNatives::get().encode(f.env(), nullptr, f.shortArray(speech()), 0, code, 160) == 0);
  return 0;
}
