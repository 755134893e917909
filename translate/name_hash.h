#pragma once

#include <cstdint>
#include <string_view>

// FNV-1a: names are short and mostly differ in their last characters.
inline std::uint32_t hashName(std::string_view name) {
  std::uint32_t h = 2166136261u;
  for (const char c : name) {
    h ^= static_cast<unsigned char>(c);
    h *= 16777619u;
  }
  return h;
}
