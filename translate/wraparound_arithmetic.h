#pragma once

#include <cstdint>

// a + b as 32-bit two's complement: 2147483647 + 1 gives -2147483648. The
// counters of the translation wrap like this instead of overflowing.
inline std::int32_t wrappingAdd(std::int32_t a, std::int32_t b) {
  return static_cast<std::int32_t>(static_cast<std::uint32_t>(a) +
                                   static_cast<std::uint32_t>(b));
}
