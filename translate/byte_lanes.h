#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

// Sixteen bytes looked at together: a vector of the compilers' own, which
// they map to the processor's vector instructions or else to plain ones.
using TByteLanes = unsigned char __attribute__((vector_size(16)));

// The sixteen bytes from `from`.
inline TByteLanes loadLanes(const char* from) {
  TByteLanes lanes;
  std::memcpy(&lanes, from, sizeof lanes);
  return lanes;
}

// Whether any lane of a comparison's result is set.
template <class TLanes>
bool anyLane(TLanes lanes) {
  std::uint64_t halves[2];
  static_assert(sizeof lanes == sizeof halves);
  std::memcpy(halves, &lanes, sizeof halves);
  return (halves[0] | halves[1]) != 0;
}

// The first lane set in a comparison's result, of which one is.
template <class TLanes>
int firstLane(TLanes lanes) {
  std::uint64_t halves[2];
  static_assert(sizeof lanes == sizeof halves);
  std::memcpy(halves, &lanes, sizeof halves);
  const bool inFirst = halves[0] != 0;
  const std::uint64_t half = inFirst ? halves[0] : halves[1];
  const int bit = std::endian::native == std::endian::little
                      ? std::countr_zero(half)
                      : std::countl_zero(half);
  return (inFirst ? 0 : 8) + bit / 8;
}
