/*
 * Implements FakeEnv's JNI function table over plain memory. The constructor points every slot at
 * an aborting stub and then overrides the handful of functions the fake supports; each of those
 * turns the JNIEnv* back into its FakeEnv, records the call by name, and works on the Objects that
 * objects_ owns. A handle is the address of its Object or Throwable, cast to the JNI type. A Java
 * exception is a Throwable owned by throwables_, with pending_ pointing at it until cleared.
 * record() is the first step of every call, so violations and the onCall hook see each call before
 * it takes effect.
 */
#include "fake_jni.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

namespace fakejni {

struct FakeEnv::Object {
  char kind;  // 'B' byte[], 'S' short[], 'O' a plain object or a class
  std::size_t elementSize;
  jsize length;
  std::vector<std::uint8_t> data;
  std::string name;
};

struct FakeEnv::Throwable {
  std::string className;
  std::optional<std::string> message;
};

namespace {

// The number of pointer-sized slots in the function table; the constructor's static_assert makes
// sure the table divides evenly into them.
constexpr std::size_t kSlots = sizeof(JNINativeInterface_) / sizeof(void*);

// Every slot the fake does not implement aborts with its index, so a library
// that calls something unexpected fails loudly.
template <std::size_t I>
void JNICALL unexpected() {
  std::fprintf(stderr, "fake JNIEnv: unexpected call of function table slot %u\n", unsigned(I));
  std::abort();
}
// A fold expression gives each slot its own unexpected<I>, so the abort message names exactly
// which slot was called.
template <std::size_t... I>
void fillUnexpected(void** slots, std::index_sequence<I...>) {
  ((slots[I] = reinterpret_cast<void*>(&unexpected<I>)), ...);
}

// Works because env_ is FakeEnv's first member, so the JNIEnv* a library receives is also the
// FakeEnv's address.
FakeEnv& self(JNIEnv* env) { return FakeEnv::of(env); }

jint JNICALL getVersion(JNIEnv* env) {
  self(env).record("GetVersion");
  return JNI_VERSION_1_6;
}

jsize JNICALL getArrayLength(JNIEnv* env, jarray array) {
  FakeEnv& f = self(env);
  f.record("GetArrayLength");
  // Kind 0 accepts any object, so byte and short arrays both answer here.
  return f.objectOf(array, 0)->length;
}

// The array of a region call, or null with ArrayIndexOutOfBoundsException
// pending when the region does not lie inside it, as the JVM does.
FakeEnv::Object* regionOf(JNIEnv* env, jarray array, char kind, jsize start, jsize len, const char* name) {
  FakeEnv& f = self(env);
  f.record(name);
  FakeEnv::Object* a = f.objectOf(array, kind);
  // The sum is taken in 64 bits so that a large start plus len cannot wrap negative and pass; with
  // a length of 10, start 8 and len 3 give 11 > 10 and throw, while start 8 and len 2 pass.
  if (start < 0 || len < 0 || std::int64_t(start) + len > a->length) {
    f.throwIndexOutOfBounds();
    return nullptr;
  }
  return a;
}

template <char Kind, typename T>
void getRegion(JNIEnv* env, jarray array, jsize start, jsize len, T* buf, const char* name) {
  FakeEnv::Object* a = regionOf(env, array, Kind, start, len, name);
  // When regionOf has already raised the exception, nothing is copied and the caller's buffer is
  // left untouched.
  if (!a || len == 0) return;  // an empty region may come with no buffer at all
  std::memcpy(buf, a->data.data() + std::size_t(start) * sizeof(T), std::size_t(len) * sizeof(T));
}

template <char Kind, typename T>
void setRegion(JNIEnv* env, jarray array, jsize start, jsize len, const T* buf, const char* name) {
  FakeEnv::Object* a = regionOf(env, array, Kind, start, len, name);
  if (!a || len == 0) return;  // an empty region may come with no buffer at all
  std::memcpy(a->data.data() + std::size_t(start) * sizeof(T), buf, std::size_t(len) * sizeof(T));
}

void JNICALL getByteArrayRegion(JNIEnv* env, jbyteArray a, jsize s, jsize l, jbyte* b) {
  getRegion<'B'>(env, a, s, l, b, "GetByteArrayRegion");
}
void JNICALL setByteArrayRegion(JNIEnv* env, jbyteArray a, jsize s, jsize l, const jbyte* b) {
  setRegion<'B'>(env, a, s, l, b, "SetByteArrayRegion");
}
void JNICALL getShortArrayRegion(JNIEnv* env, jshortArray a, jsize s, jsize l, jshort* b) {
  getRegion<'S'>(env, a, s, l, b, "GetShortArrayRegion");
}
void JNICALL setShortArrayRegion(JNIEnv* env, jshortArray a, jsize s, jsize l, const jshort* b) {
  setRegion<'S'>(env, a, s, l, b, "SetShortArrayRegion");
}

jbyte* JNICALL getByteArrayElements(JNIEnv* env, jbyteArray array, jboolean* isCopy) {
  FakeEnv& f = self(env);
  f.record("GetByteArrayElements");
  FakeEnv::Object* a = f.objectOf(array, 'B');
  if (f.failGetElements) {
    f.raise("java/lang/OutOfMemoryError");
    return nullptr;
  }
  // A block of exactly the array's length: reading past it is caught.
  auto* copy = static_cast<jbyte*>(std::malloc(a->length ? std::size_t(a->length) : 1));
  if (a->length) std::memcpy(copy, a->data.data(), std::size_t(a->length));  // an empty array has no data
  if (isCopy) *isCopy = JNI_TRUE;
  // Counts blocks handed out and not yet freed; releaseByteArrayElements takes the count back
  // down.
  f.elementsTaken(+1);
  return copy;
}

void JNICALL releaseByteArrayElements(JNIEnv* env, jbyteArray array, jbyte* elems, jint mode) {
  FakeEnv& f = self(env);
  f.record("ReleaseByteArrayElements", true);
  f.releaseModes.push_back(mode);
  FakeEnv::Object* a = f.objectOf(array, 'B');
  // Mode 0 and JNI_COMMIT copy the caller's edits back into the array; JNI_ABORT discards them.
  if (mode != JNI_ABORT && a->length) std::memcpy(a->data.data(), elems, std::size_t(a->length));
  // JNI_COMMIT keeps the block alive for further use; mode 0 and JNI_ABORT free it and end the
  // loan.
  if (mode != JNI_COMMIT) {
    std::free(elems);
    f.elementsTaken(-1);
  }
}

jclass JNICALL findClass(JNIEnv* env, const char* name) {
  FakeEnv& f = self(env);
  f.record("FindClass");
  // Each call makes a new object carrying the name, so two lookups of the same class give
  // different handles.
  return static_cast<jclass>(f.object(name));
}

jint JNICALL throwNew(JNIEnv* env, jclass clazz, const char* message) {
  FakeEnv& f = self(env);
  f.record("ThrowNew");
  // The class handle must have been made by object() or FindClass, since the Throwable takes its
  // class name from that object's name.
  f.raise(f.objectOf(clazz, 'O')->name.c_str(), message);
  return 0;
}

jint JNICALL throwIt(JNIEnv* env, jthrowable t) {
  FakeEnv& f = self(env);
  f.record("Throw");
  // The jthrowable must be a handle that ExceptionOccurred returned, since pendingHandle hands out
  // Throwable addresses.
  f.throwObject(reinterpret_cast<FakeEnv::Throwable*>(t));
  return 0;
}

jthrowable JNICALL exceptionOccurred(JNIEnv* env) {
  FakeEnv& f = self(env);
  f.record("ExceptionOccurred", true);
  // Gives null when nothing is pending.
  return f.pendingHandle();
}

jboolean JNICALL exceptionCheck(JNIEnv* env) {
  FakeEnv& f = self(env);
  f.record("ExceptionCheck", true);
  return f.pending() ? JNI_TRUE : JNI_FALSE;
}

void JNICALL exceptionClear(JNIEnv* env) {
  FakeEnv& f = self(env);
  f.record("ExceptionClear", true);
  f.clear();
}

// Only recorded; objects live until the FakeEnv is destroyed, so a deleted handle stays readable.
void JNICALL deleteLocalRef(JNIEnv* env, jobject) { self(env).record("DeleteLocalRef", true); }

}  // namespace

FakeEnv::FakeEnv() {
  static_assert(sizeof(JNINativeInterface_) % sizeof(void*) == 0, "table of pointers");
  fillUnexpected(reinterpret_cast<void**>(&table_), std::make_index_sequence<kSlots>{});
  table_.GetVersion = getVersion;
  table_.GetArrayLength = getArrayLength;
  table_.GetByteArrayRegion = getByteArrayRegion;
  table_.SetByteArrayRegion = setByteArrayRegion;
  table_.GetShortArrayRegion = getShortArrayRegion;
  table_.SetShortArrayRegion = setShortArrayRegion;
  table_.GetByteArrayElements = getByteArrayElements;
  table_.ReleaseByteArrayElements = releaseByteArrayElements;
  table_.FindClass = findClass;
  table_.ThrowNew = throwNew;
  table_.Throw = throwIt;
  table_.ExceptionOccurred = exceptionOccurred;
  table_.ExceptionCheck = exceptionCheck;
  table_.ExceptionClear = exceptionClear;
  table_.DeleteLocalRef = deleteLocalRef;
  // The JNIEnv that libraries receive now dispatches through this table.
  env_.functions = &table_;
}

FakeEnv::~FakeEnv() = default;

FakeEnv& FakeEnv::of(JNIEnv* env) { return *reinterpret_cast<FakeEnv*>(env); }

namespace {
template <typename T>
std::vector<std::uint8_t> raw(const std::vector<T>& values) {
  std::vector<std::uint8_t> out(values.size() * sizeof(T));
  // Skipped for an empty vector, whose data() may be null.
  if (!values.empty()) std::memcpy(out.data(), values.data(), out.size());
  return out;
}
}  // namespace

jbyteArray FakeEnv::byteArray(const std::vector<jbyte>& values) {
  // Objects are kept through unique_ptr, so a handle stays valid when objects_ reallocates as it
  // grows.
  objects_.push_back(std::make_unique<Object>(Object{'B', 1, jsize(values.size()), raw(values), {}}));
  return reinterpret_cast<jbyteArray>(objects_.back().get());
}
jbyteArray FakeEnv::byteArray(jsize length, jbyte fill) {
  return byteArray(std::vector<jbyte>(std::size_t(length), fill));
}
jshortArray FakeEnv::shortArray(const std::vector<jshort>& values) {
  objects_.push_back(std::make_unique<Object>(Object{'S', 2, jsize(values.size()), raw(values), {}}));
  return reinterpret_cast<jshortArray>(objects_.back().get());
}
jshortArray FakeEnv::shortArray(jsize length, jshort fill) {
  return shortArray(std::vector<jshort>(std::size_t(length), fill));
}
jobject FakeEnv::object(const char* name) {
  objects_.push_back(std::make_unique<Object>(Object{'O', 0, 0, {}, name}));
  return reinterpret_cast<jobject>(objects_.back().get());
}

// Unlike objectOf, this checks neither null nor kind; the handle must be a byte array from this
// FakeEnv.
std::vector<jbyte> FakeEnv::bytes(jbyteArray handle) const {
  auto* a = reinterpret_cast<Object*>(handle);
  return std::vector<jbyte>(reinterpret_cast<const jbyte*>(a->data.data()),
                            reinterpret_cast<const jbyte*>(a->data.data()) + a->length);
}
std::vector<jshort> FakeEnv::shorts(jshortArray handle) const {
  auto* a = reinterpret_cast<Object*>(handle);
  std::vector<jshort> out(std::size_t(a->length));
  if (a->length) std::memcpy(out.data(), a->data.data(), out.size() * sizeof(jshort));
  return out;
}

FakeEnv::Object* FakeEnv::objectOf(jobject handle, char kind) {
  if (handle == nullptr) {
    std::fprintf(stderr, "fake JNIEnv: null array or object handed to JNI\n");
    std::abort();  // the JVM would crash too
  }
  auto* a = reinterpret_cast<Object*>(handle);
  // A kind of 0 skips this check and accepts any object.
  if (kind && a->kind != kind) {
    std::fprintf(stderr, "fake JNIEnv: array of kind %c used as %c\n", a->kind, kind);
    std::abort();
  }
  return a;
}

// Gives an empty string when nothing is pending.
std::string FakeEnv::pendingClass() const { return pending_ ? pending_->className : std::string(); }

std::optional<std::string> FakeEnv::pendingMessage() const {
  return pending_ ? pending_->message : std::nullopt;
}

FakeEnv::Throwable* FakeEnv::throwable(const std::string& className, const char* message) {
  throwables_.push_back(std::make_unique<Throwable>(
      Throwable{className, message != nullptr ? std::optional<std::string>(message) : std::nullopt}));
  return throwables_.back().get();
}

// Replaces any exception already pending; the earlier Throwable stays owned by throwables_.
void FakeEnv::raise(const char* className, const char* message) { pending_ = throwable(className, message); }

void FakeEnv::throwIndexOutOfBounds() { raise("java/lang/ArrayIndexOutOfBoundsException"); }

jthrowable FakeEnv::pendingHandle() const { return reinterpret_cast<jthrowable>(pending_); }

void FakeEnv::record(const char* name, bool allowedWhilePending) {
  // The call is still recorded and carried out; the violation is only noted for the test to check.
  if (pending_ && !allowedWhilePending) violations.push_back(name);
  calls.push_back(name);
  // Runs after the call is recorded, so a raise() here makes the calls that follow count as
  // violations.
  if (onCall) onCall(name);
}

int FakeEnv::count(const std::string& call) const {
  // Counts exact name matches among all recorded calls.
  return int(std::count(calls.begin(), calls.end(), call));
}

}  // namespace fakejni
