// Callers on several threads at once, as the Java threads of a careless host
// might call: opens and closes beside coding and beside each other, and two
// encodes (or two decodes) at once. Each thread has its own fake JNIEnv, as
// each Java thread has its own. In the sanitizer build this runs under
// ThreadSanitizer, which reports any access to the codec that its locks do
// not order; on Windows it calls the built DLL under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <set>
#include <vector>
#ifdef _WIN32
#include <windows.h>
#else
#include <thread>
#endif

#include "fake_jni.h"
#include "gsmbridge_natives.h"
#include "speech_signal.h"

using fakejni::FakeEnv;

namespace {

// One thread's calls, with arrays of its own.
struct Caller {
  const AudioCodecNatives& n = AudioCodecNatives::get();
  FakeEnv f;
  JNIEnv* env = f.env();

  void open() { n.open(env, nullptr); }
  void close() { n.close(env, nullptr); }
  std::vector<jbyte> encode(const std::vector<jshort>& samples, jint* result = nullptr) {
    jbyteArray out = f.byteArray(jsize(33 * ((samples.size() + 159) / 160)));
    const jint written = n.encode(env, nullptr, f.shortArray(samples), 0, out, jint(samples.size()));
    if (result) *result = written;
    return f.bytes(out);
  }
  std::vector<jshort> decode(const std::vector<jbyte>& frames, jint* result = nullptr) {
    jshortArray out = f.shortArray(jsize(160 * (frames.size() / 33)));
    const jint written = n.decode(env, nullptr, f.byteArray(frames), out, jint(frames.size()));
    if (result) *result = written;
    return f.shorts(out);
  }
  // Whether the codec is closed: a closed codec codes nothing.
  bool closed() {
    jint result = -1;
    encode(std::vector<jshort>(160), &result);
    return result == 0;
  }
};

#ifdef _WIN32
DWORD WINAPI runThread(void* run) {
  (*static_cast<std::function<void()>*>(run))();
  return 0;
}
#endif

// Runs `body(thread index)` on `threads` threads started together. mingw's
// win32 thread model has no std::thread: there, the system's own threads.
void together(int threads, const std::function<void(int)>& body) {
  std::atomic<int> waiting{threads};
  std::vector<std::function<void()>> bodies;
  for (int t = 0; t < threads; ++t) {
    bodies.push_back([&, t] {
      waiting.fetch_sub(1);
      while (waiting.load() > 0) {
      }
      body(t);
    });
  }
#ifdef _WIN32
  std::vector<HANDLE> running;
  for (std::function<void()>& run : bodies) {
    running.push_back(CreateThread(nullptr, 0, runThread, &run, 0, nullptr));
    ASSERT_NE(nullptr, running.back());
  }
  WaitForMultipleObjects(DWORD(running.size()), running.data(), TRUE, INFINITE);
  for (HANDLE thread : running) CloseHandle(thread);
#else
  std::vector<std::thread> running;
  for (std::function<void()>& run : bodies) running.emplace_back(run);
  for (std::thread& thread : running) thread.join();
#endif
}

const std::vector<jshort>& speech() {
  static const std::vector<jshort> samples = speechSignal(160 * 40);
  return samples;
}

TEST(CodecThreads, EachThreadOpensCodesAndCloses) {
  const std::vector<jshort> frame(speech().begin(), speech().begin() + 160);
  together(4, [&](int) {
    Caller c;
    for (int i = 0; i < 300; ++i) {
      c.open();
      jint encoded = 0, decoded = 0;
      const std::vector<jbyte> code = c.encode(frame, &encoded);
      c.decode(code, &decoded);
      c.close();
      ASSERT_EQ(33, encoded);
      ASSERT_EQ(160, decoded);
      c.f.calls.clear();
    }
  });
  EXPECT_TRUE(Caller().closed());
}

// However the opens and closes of several threads interleave, each close
// undoes one open: balanced pairs leave the codec closed, and one close then
// matches one open again.
TEST(CodecThreads, BalancedOpensAndClosesLeaveTheCodecClosed) {
  together(8, [](int) {
    Caller c;
    for (int i = 0; i < 5000; ++i) {
      c.open();
      c.close();
    }
  });
  Caller c;
  EXPECT_TRUE(c.closed());
  c.open();
  EXPECT_FALSE(c.closed());
  c.close();
  EXPECT_TRUE(c.closed());
}

// A thread codes in its own open period while others open and close: their
// pairs never bring the count to 0 under it, so its streams go on unbroken
// and come out as in a period of their own. A thread coding with no open of
// its own gets whole frames or nothing.
TEST(CodecThreads, CodingBesideOpensAndClosesOfOthers) {
  Caller reference;
  reference.open();
  const std::vector<jbyte> expectedCode = reference.encode(speech());
  const std::vector<jshort> expectedPcm = reference.decode(expectedCode);
  reference.close();
  const std::vector<jshort> frame(speech().begin(), speech().begin() + 160);

  for (bool ownOpen : {true, false}) {
    SCOPED_TRACE(ownOpen ? "the coder holds an open" : "the coder holds no open");
    std::atomic<bool> coding{true};
    together(3, [&](int t) {
      Caller c;
      if (t > 0) {
        while (coding) {
          c.open();
          c.close();
        }
        return;
      }
      if (!ownOpen) {
        for (int i = 0; i < 500; ++i) {
          jint encoded = -1, decoded = -1;
          c.decode(c.encode(frame, &encoded), &decoded);
          EXPECT_TRUE(encoded == 0 || encoded == 33) << encoded;
          EXPECT_TRUE(decoded == 0 || decoded == 160) << decoded;
          c.f.calls.clear();
        }
        coding = false;
        return;
      }
      c.open();
      std::vector<jbyte> code;
      std::vector<jshort> pcm;
      for (size_t at = 0; at < speech().size(); at += 160) {
        const size_t codeAt = at / 160 * 33;
        const std::vector<jbyte> f = c.encode(std::vector<jshort>(speech().begin() + at, speech().begin() + at + 160));
        const std::vector<jshort> p =
            c.decode(std::vector<jbyte>(expectedCode.begin() + codeAt, expectedCode.begin() + codeAt + 33));
        code.insert(code.end(), f.begin(), f.end());
        pcm.insert(pcm.end(), p.begin(), p.end());
        c.f.calls.clear();
      }
      c.close();
      coding = false;
      EXPECT_EQ(expectedCode, code);
      EXPECT_EQ(expectedPcm, pcm);
    });
    EXPECT_TRUE(Caller().closed());
  }
}

// Two callers feeding one coder at once: each call is one unbroken run of the
// stream, so the two results are the two halves of a serial run of the same
// two calls, in one order or the other.
TEST(CodecThreads, TwoEncodesOrTwoDecodesAtOnceGiveWhatASerialRunGives) {
  Caller serial;
  serial.open();
  const std::vector<jbyte> firstCode = serial.encode(speech());
  const std::vector<jbyte> secondCode = serial.encode(speech());
  serial.close();
  serial.open();
  const std::vector<jshort> firstPcm = serial.decode(firstCode);
  const std::vector<jshort> secondPcm = serial.decode(firstCode);
  serial.close();
  ASSERT_NE(firstCode, secondCode);  // the second call continues the first's history
  ASSERT_NE(firstPcm, secondPcm);

  for (int round = 0; round < 4; ++round) {
    SCOPED_TRACE(round);
    std::vector<jbyte> code[2];
    std::vector<jshort> pcm[2];
    Caller opener;
    opener.open();
    together(2, [&](int t) { code[t] = Caller().encode(speech()); });
    together(2, [&](int t) { pcm[t] = Caller().decode(firstCode); });
    opener.close();
    EXPECT_EQ((std::set<std::vector<jbyte>>{firstCode, secondCode}), (std::set<std::vector<jbyte>>{code[0], code[1]}));
    EXPECT_EQ((std::set<std::vector<jshort>>{firstPcm, secondPcm}), (std::set<std::vector<jshort>>{pcm[0], pcm[1]}));
  }
}

}  // namespace
