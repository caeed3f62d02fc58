// A fuzzer's input read front to back; bytes past the end read as 0, so
// every input is a complete script.
#pragma once

#include <jni.h>

#include <cstddef>
#include <cstdint>

class FuzzInput {
 public:
  FuzzInput(const std::uint8_t* data, std::size_t size) : p_(data), end_(data + size) {}
  bool done() const { return p_ == end_; }
  std::uint8_t byte() { return p_ < end_ ? *p_++ : 0; }
  std::int32_t i32() {
    std::uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= std::uint32_t(byte()) << (8 * i);
    return std::int32_t(v);
  }
  // Mostly small enough for an array to hold the frame; sometimes any int.
  jint size(bool any) { return any ? i32() : jint(byte()) - 2; }

 private:
  const std::uint8_t* p_;
  const std::uint8_t* end_;
};
