// FNV-1a over raw bytes: a short fingerprint of a long output, for comparing
// it with a recorded value.
#pragma once

#include <cstddef>
#include <cstdint>

inline std::uint64_t digest(const void* data, std::size_t size) {
  std::uint64_t h = 1469598103934665603ull;
  const auto* p = static_cast<const unsigned char*>(data);
  for (std::size_t i = 0; i < size; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}
