// RAII guards for what a painter borrows from the JVM and from JAWT for
// one call. Each acquires in its constructor and gives back in its
// destructor what it still holds, so that declaration order is release
// order in reverse and every path gives back exactly what was obtained.
// Header only; nothing here needs exceptions or the C++ runtime. Each
// platform's native keeps its own JAWT steps and checks.
#pragma once

#include <jawt.h>
#include <jni.h>

#include <utility>

namespace lullwatch {

// How a guard's destructor makes its give-back call, given the env of the
// call. Plainly, unless the native needs otherwise: where a give-back can
// raise while another exception unwinds, the native passes a policy that
// keeps it in.
struct Plainly {
  template <typename GiveBack>
  static void call(JNIEnv*, GiveBack giveBack) {
    giveBack();
  }
};

// The elements of a Java byte[] that is only read, given back without
// copy-back (JNI_ABORT). A null array has no elements, as when they cannot
// be had (OutOfMemoryError is then pending): JNI is never handed it.
template <typename GiveBackCall = Plainly>
class ReadOnlyElements {
 public:
  ReadOnlyElements(JNIEnv* env, jbyteArray array)
      : env_(env), array_(array), bytes_(array != nullptr ? env->GetByteArrayElements(array, nullptr) : nullptr) {}
  ReadOnlyElements(const ReadOnlyElements&) = delete;
  ReadOnlyElements& operator=(const ReadOnlyElements&) = delete;
  ~ReadOnlyElements() {
    if (bytes_ != nullptr) GiveBackCall::call(env_, [this] { release(); });
  }

  explicit operator bool() const { return bytes_ != nullptr; }
  const jbyte* bytes() const { return bytes_; }

  // Gives the elements back before the guard goes, for a native that gives
  // back in an order of its own on the way through.
  void release() {
    if (jbyte* held = std::exchange(bytes_, nullptr)) env_->ReleaseByteArrayElements(array_, held, JNI_ABORT);
  }

 private:
  JNIEnv* env_;
  jbyteArray array_;
  jbyte* bytes_;
};

// What the JAWT guards share: one object held, tested and read. A guard
// lets go of it before giving it back, so that no give-back is repeated,
// and can give it back early (free, unlock) for a native that checks after
// each give-back.
template <typename Object>
class JawtHeld {
 public:
  JawtHeld(const JawtHeld&) = delete;
  JawtHeld& operator=(const JawtHeld&) = delete;

  explicit operator bool() const { return object_ != nullptr; }
  Object* get() const { return object_; }
  JNIEnv* env() const { return env_; }  // the call's, which JAWT was given

 protected:
  JawtHeld(JNIEnv* env, Object* object) : env_(env), object_(object) {}
  ~JawtHeld() = default;
  Object* letGo() { return std::exchange(object_, nullptr); }

 private:
  JNIEnv* env_;
  Object* object_;
};

// The three JAWT guards chain: a lock is taken on a held surface, the info
// is asked of a held lock. From a guard that holds nothing the next one
// acquires nothing, so no JAWT call is made on what was never had.

// A component's drawing surface.
template <typename GiveBackCall = Plainly>
class DrawingSurface : public JawtHeld<JAWT_DrawingSurface> {
 public:
  DrawingSurface(JAWT& awt, JNIEnv* env, jobject component)
      : JawtHeld(env, awt.GetDrawingSurface(env, component)), awt_(awt) {}
  ~DrawingSurface() {
    if (*this) GiveBackCall::call(env(), [this] { free(); });
  }

  void free() {
    if (JAWT_DrawingSurface* held = letGo()) awt_.FreeDrawingSurface(held);
  }

 private:
  JAWT& awt_;
};

// The lock on a drawing surface; get() is the surface held locked. Only
// JAWT_LOCK_ERROR counts: a lock that reports it holds nothing and is not
// undone.
template <typename GiveBackCall>
class DrawingSurfaceLock : public JawtHeld<JAWT_DrawingSurface> {
 public:
  explicit DrawingSurfaceLock(const DrawingSurface<GiveBackCall>& surface)
      : JawtHeld(surface.env(),
                 surface && (surface.get()->Lock(surface.get()) & JAWT_LOCK_ERROR) == 0 ? surface.get() : nullptr) {}
  ~DrawingSurfaceLock() {
    if (*this) GiveBackCall::call(env(), [this] { unlock(); });
  }

  void unlock() {
    if (JAWT_DrawingSurface* held = letGo()) held->Unlock(held);
  }
};

// The information of a locked drawing surface.
template <typename GiveBackCall>
class DrawingSurfaceInfo : public JawtHeld<JAWT_DrawingSurfaceInfo> {
 public:
  explicit DrawingSurfaceInfo(const DrawingSurfaceLock<GiveBackCall>& lock)
      : JawtHeld(lock.env(), lock ? lock.get()->GetDrawingSurfaceInfo(lock.get()) : nullptr), surface_(lock.get()) {}
  ~DrawingSurfaceInfo() {
    if (*this) GiveBackCall::call(env(), [this] { free(); });
  }

  void free() {
    if (JAWT_DrawingSurfaceInfo* held = letGo()) surface_->FreeDrawingSurfaceInfo(held);
  }

 private:
  JAWT_DrawingSurface* surface_;
};

}  // namespace lullwatch
