// RAII guards for what volumebridge borrows from COM for one call: COM
// itself on the calling thread, and one reference to each interface. Each
// gives back in its destructor what it still holds, so whatever is declared
// later is given back first: every interface before CoUninitialize. Header
// only; nothing here needs exceptions or the C++ runtime.
#pragma once

#include <windows.h>

namespace volumebridge {

// COM on the calling thread for the length of one call. On a thread already
// in the multithreaded apartment CoInitialize fails (RPC_E_CHANGED_MODE) and
// the call runs in that apartment; only this call's own successful
// initialisation (S_OK or S_FALSE) is undone.
class ComScope {
 public:
  ComScope() : initialized_(SUCCEEDED(CoInitialize(nullptr))) {}
  ComScope(const ComScope&) = delete;
  ComScope& operator=(const ComScope&) = delete;
  ~ComScope() {
    if (initialized_) CoUninitialize();
  }

 private:
  const bool initialized_;
};

// One reference to a COM interface, filled by the call that creates or
// finds the object and released by the destructor, unless release() gave it
// back earlier: a chain releases each object as soon as the next one has
// been asked for. The pointer is null before the call that fills it and
// again once it is released.
template <typename Interface>
class ComRef {
 public:
  ComRef() = default;
  ComRef(const ComRef&) = delete;
  ComRef& operator=(const ComRef&) = delete;
  ~ComRef() { release(); }

  // For the call that fills it: the pointer, null.
  Interface** out() {
    release();
    return &interface_;
  }
  void** outVoid() { return reinterpret_cast<void**>(out()); }

  explicit operator bool() const { return interface_ != nullptr; }
  Interface* operator->() const { return interface_; }

  void release() {
    if (interface_ == nullptr) return;
    interface_->Release();
    interface_ = nullptr;
  }

 private:
  Interface* interface_ = nullptr;
};

}  // namespace volumebridge
