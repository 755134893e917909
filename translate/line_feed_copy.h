#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes looked at in one step.
inline constexpr std::size_t lineFeedPiece = 16;

// The bytes copyToLineFeed may read and write past its window.
inline constexpr std::size_t lineFeedCopySlack = lineFeedPiece;

// Copies the lineFeedPiece bytes at `from` to `out` and gives the index of
// the first line feed among them, or lineFeedPiece when none is.
inline std::size_t copyPieceToLineFeed(const char* from, char* out) {
#if defined(__SSE2__)
  // Where the processor has it, one instruction gives the bytes that
  // matched as the bits of a mask: three fewer a piece than taking the
  // lanes apart as below.
  __m128i piece;
  static_assert(sizeof piece == lineFeedPiece);
  std::memcpy(&piece, from, sizeof piece);
  std::memcpy(out, &piece, sizeof piece);
  const auto found = static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(piece, _mm_set1_epi8('\n'))));
  return found == 0 ? lineFeedPiece
                    : static_cast<std::size_t>(std::countr_zero(found));
#else
  // The lanes are looked at here as byte_lanes.h does, written out: through
  // its helpers the paragraph reader that inlines this loop took 0.84
  // million more instructions per 10 MB of source.
  using TPiece = unsigned char __attribute__((vector_size(lineFeedPiece)));
  TPiece piece;
  std::memcpy(&piece, from, sizeof piece);
  std::memcpy(out, &piece, sizeof piece);
  // All ones in the bytes that hold a line feed.
  const auto found = piece == static_cast<unsigned char>('\n');
  std::uint64_t halves[2];
  static_assert(sizeof found == sizeof halves);
  std::memcpy(halves, &found, sizeof halves);
  if ((halves[0] | halves[1]) == 0) return lineFeedPiece;
  const bool inFirst = halves[0] != 0;
  const std::uint64_t half = inFirst ? halves[0] : halves[1];
  const int bit = std::endian::native == std::endian::little
                      ? std::countr_zero(half)
                      : std::countl_zero(half);
  return (inFirst ? 0 : 8) + static_cast<std::size_t>(bit) / 8;
#endif
}

// Copies the bytes from `from` to `out` while it looks for the first line
// feed among the first `window` of them, and returns that line feed, or null
// when there is none. One pass over the bytes instead of a search and then
// a copy: they go sixteen at a time, so up to lineFeedCopySlack bytes past
// the window are read and written (those written past the line feed are
// left undefined).
inline const char* copyToLineFeed(const char* from, std::size_t window,
                                  char* out) {
  for (std::size_t at = 0; at < window; at += lineFeedPiece) {
    const std::size_t found = copyPieceToLineFeed(from + at, out + at);
    if (found == lineFeedPiece) continue;
    const std::size_t offset = at + found;
    return offset < window ? from + offset : nullptr;
  }
  return nullptr;
}
