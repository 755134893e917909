#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

// The bytes copyToLineFeed may read and write past its window.
inline constexpr std::size_t lineFeedCopySlack = 16;

// Copies the bytes from `from` to `out` while it looks for the first line
// feed among the first `window` of them, and returns that line feed, or null
// when there is none. One pass over the bytes instead of a search and then
// a copy: they go sixteen at a time, so up to lineFeedCopySlack bytes past
// the window are read and written (those written past the line feed are
// left undefined).
inline const char* copyToLineFeed(const char* from, std::size_t window,
                                  char* out) {
  // The lanes are looked at here as byte_lanes.h does, written out: through
  // its helpers the paragraph reader that inlines this loop took 0.84
  // million more instructions per 10 MB of source.
  using TPiece = unsigned char __attribute__((vector_size(16)));
  for (std::size_t at = 0; at < window; at += sizeof(TPiece)) {
    TPiece piece;
    std::memcpy(&piece, from + at, sizeof piece);
    std::memcpy(out + at, &piece, sizeof piece);
    // All ones in the bytes that hold a line feed.
    const auto found = piece == static_cast<unsigned char>('\n');
    std::uint64_t halves[2];
    static_assert(sizeof found == sizeof halves);
    std::memcpy(halves, &found, sizeof halves);
    if ((halves[0] | halves[1]) == 0) continue;
    const bool inFirst = halves[0] != 0;
    const std::uint64_t half = inFirst ? halves[0] : halves[1];
    const int bit = std::endian::native == std::endian::little
                        ? std::countr_zero(half)
                        : std::countl_zero(half);
    const std::size_t offset =
        at + (inFirst ? 0 : 8) + static_cast<std::size_t>(bit) / 8;
    return offset < window ? from + offset : nullptr;
  }
  return nullptr;
}
