// A JNIEnv over plain memory, for calling JNI libraries without a JVM.
//
// Arrays live in ordinary buffers; every JNI call is recorded by name; a Java
// exception can be left pending and is reported the way a JVM would report it.
// Array elements handed out by GetByteArrayElements are a separate heap block
// of exactly the array's length, so a read past the array shows up under
// AddressSanitizer. A call that JNI forbids while an exception is pending is
// recorded as a violation. Works natively and in the mingw test programs.
#pragma once

#include <jni.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fakejni {

class FakeEnv {
  JNIEnv env_;  // first member: a JNIEnv* is also a FakeEnv*

 public:
  FakeEnv();
  ~FakeEnv();
  FakeEnv(const FakeEnv&) = delete;
  FakeEnv& operator=(const FakeEnv&) = delete;

  JNIEnv* env() { return &env_; }
  static FakeEnv& of(JNIEnv* env);

  jbyteArray byteArray(const std::vector<jbyte>& values);
  jbyteArray byteArray(jsize length, jbyte fill = 0);
  jshortArray shortArray(const std::vector<jshort>& values);
  jshortArray shortArray(jsize length, jshort fill = 0);
  std::vector<jbyte> bytes(jbyteArray array) const;
  std::vector<jshort> shorts(jshortArray array) const;
  jobject object(const char* name);  // an opaque object, such as a component

  // The pending exception, as the JVM holds it for the native method.
  bool pending() const { return pending_ != nullptr; }
  std::string pendingClass() const;
  std::optional<std::string> pendingMessage() const;  // none when thrown without one
  void raise(const char* className, const char* message = nullptr);  // leaves an exception pending
  void clear() { pending_ = nullptr; }

  std::vector<std::string> calls;       // each JNI function called, in order
  std::vector<std::string> violations;  // calls JNI forbids with an exception pending
  std::vector<jint> releaseModes;       // modes of Release<Type>ArrayElements
  int outstandingElements() const { return outstanding_; }
  int count(const std::string& call) const;

  // GetByteArrayElements gives null and leaves OutOfMemoryError pending.
  bool failGetElements = false;
  // Runs as each call is recorded, before it takes effect; a test may raise() here.
  std::function<void(const std::string&)> onCall;

  // Used by the table's functions. An Object is whatever a handle stands
  // for: an array, a plain object or a class; kind 0 takes any.
  struct Object;
  struct Throwable;
  Object* objectOf(jobject handle, char kind);
  void record(const char* name, bool allowedWhilePending = false);
  void throwIndexOutOfBounds();
  void throwObject(Throwable* t) { pending_ = t; }
  Throwable* throwable(const std::string& className, const char* message);
  jthrowable pendingHandle() const;
  void elementsTaken(int delta) { outstanding_ += delta; }

 private:
  JNINativeInterface_ table_;
  std::vector<std::unique_ptr<Object>> objects_;
  std::vector<std::unique_ptr<Throwable>> throwables_;
  Throwable* pending_ = nullptr;
  int outstanding_ = 0;
};

}  // namespace fakejni
