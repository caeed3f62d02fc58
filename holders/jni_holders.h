// Scoped holders for what a painter borrows from the JVM and from JAWT for
// one call: each gives back what it still holds when it goes out of scope,
// so that every path gives back exactly what was obtained, in reverse order.
// Header only, no exceptions needed; each platform's native keeps its own
// JAWT steps and checks.
#pragma once

#include <jawt.h>
#include <jni.h>

#include <utility>

namespace lullwatch {

// The elements of a Java byte[] that is only read, given back without
// copy-back (JNI_ABORT). A null array has no elements, as when they cannot
// be had (OutOfMemoryError is then pending): JNI is never handed it.
class ReadOnlyElements {
 public:
  ReadOnlyElements(JNIEnv* env, jbyteArray array)
      : env_(env), array_(array), bytes_(array != nullptr ? env->GetByteArrayElements(array, nullptr) : nullptr) {}
  ReadOnlyElements(const ReadOnlyElements&) = delete;
  ReadOnlyElements& operator=(const ReadOnlyElements&) = delete;
  ~ReadOnlyElements() {
    if (bytes_ != nullptr) env_->ReleaseByteArrayElements(array_, bytes_, JNI_ABORT);
  }

  const jbyte* bytes() const { return bytes_; }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* bytes_;
};

// A component's drawing surface, its lock and its information. The native
// stores each as it obtains it; each give-back lets go of it before the call
// that gives it back, so that no call is ever repeated, and the destructor
// gives back whatever is still held: the information, the lock, the surface.
struct DrawingSurface {
  explicit DrawingSurface(JAWT& awt) : awt(awt) {}
  DrawingSurface(const DrawingSurface&) = delete;
  DrawingSurface& operator=(const DrawingSurface&) = delete;
  ~DrawingSurface() {
    freeInfo();
    unlock();
    free();
  }

  void freeInfo() {
    if (JAWT_DrawingSurfaceInfo* held = std::exchange(drawingSurfaceInfo, nullptr)) {
      drawingSurface->FreeDrawingSurfaceInfo(held);
    }
  }
  void unlock() {
    if (std::exchange(locked, false)) drawingSurface->Unlock(drawingSurface);
  }
  void free() {
    if (JAWT_DrawingSurface* held = std::exchange(drawingSurface, nullptr)) awt.FreeDrawingSurface(held);
  }

  JAWT& awt;
  JAWT_DrawingSurface* drawingSurface = nullptr;
  bool locked = false;
  JAWT_DrawingSurfaceInfo* drawingSurfaceInfo = nullptr;
};

}  // namespace lullwatch
