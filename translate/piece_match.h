#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// Sixteen bytes looked at in one step: where the processor has SSE2, one
// instruction gives the bytes that matched as the bits of a mask, three
// fewer a piece than taking the lanes of the compilers' own vector type
// apart, as is done elsewhere.
#if defined(__SSE2__)
using TMatchPiece = __m128i;
#else
using TMatchPiece = unsigned char __attribute__((vector_size(16)));
#endif

// The bytes looked at in one step.
inline constexpr std::size_t matchPiece = sizeof(TMatchPiece);

inline TMatchPiece loadPiece(const char* from) {
  TMatchPiece piece;
  std::memcpy(&piece, from, sizeof piece);
  return piece;
}

inline void storePiece(char* to, TMatchPiece piece) {
  std::memcpy(to, &piece, sizeof piece);
}

// The bytes of the piece that are `c`, as the bits of a mask (bit i for
// byte i).
inline unsigned matchMask(TMatchPiece piece, char c) {
#if defined(__SSE2__)
  return static_cast<unsigned>(
      _mm_movemask_epi8(_mm_cmpeq_epi8(piece, _mm_set1_epi8(c))));
#else
  const auto found = piece == static_cast<unsigned char>(c);
  unsigned mask = 0;
  for (std::size_t i = 0; i < matchPiece; ++i)
    if (found[i] != 0) mask |= 1u << i;
  return mask;
#endif
}

// The piece with every byte `c` turned into `with`.
inline TMatchPiece replaceMatches(TMatchPiece piece, char c, char with) {
#if defined(__SSE2__)
  const __m128i found = _mm_cmpeq_epi8(piece, _mm_set1_epi8(c));
  return _mm_or_si128(_mm_andnot_si128(found, piece),
                      _mm_and_si128(found, _mm_set1_epi8(with)));
#else
  const auto found = __builtin_convertvector(
      piece == static_cast<unsigned char>(c), TMatchPiece);
  return (piece & ~found) | (static_cast<unsigned char>(with) & found);
#endif
}

// The index of the first byte `c` in the piece, or matchPiece when none is.
inline std::size_t firstMatch(TMatchPiece piece, char c) {
#if defined(__SSE2__)
  const unsigned found = matchMask(piece, c);
  return found == 0 ? matchPiece
                    : static_cast<std::size_t>(std::countr_zero(found));
#else
  // Written out rather than through matchMask or byte_lanes.h's helpers:
  // through those the paragraph reader that inlines this took 0.84 million
  // more instructions per 10 MB of source.
  const auto found = piece == static_cast<unsigned char>(c);
  std::uint64_t halves[2];
  static_assert(sizeof found == sizeof halves);
  std::memcpy(halves, &found, sizeof halves);
  if ((halves[0] | halves[1]) == 0) return matchPiece;
  const bool inFirst = halves[0] != 0;
  const std::uint64_t half = inFirst ? halves[0] : halves[1];
  const int bit = std::endian::native == std::endian::little
                      ? std::countr_zero(half)
                      : std::countl_zero(half);
  return (inFirst ? 0 : 8) + static_cast<std::size_t>(bit) / 8;
#endif
}

// The first byte `c` in [from, end), or `end`; reads nothing outside
// [begin, end), where `begin` is at or before `from`. For the short
// stretches of a line, where a call of memchr costs more than the search:
// the rest of a stretch shorter than a piece is looked at in the piece that
// ends with it, when the line is long enough to hold one.
inline const char* findInLine(const char* begin, const char* from,
                              const char* end, char c) {
  while (static_cast<std::size_t>(end - from) >= matchPiece) {
    const std::size_t found = firstMatch(loadPiece(from), c);
    if (found != matchPiece) return from + found;
    from += matchPiece;
  }
  if (from == end) return end;
  if (static_cast<std::size_t>(end - begin) >= matchPiece) {
    const auto before = matchPiece - static_cast<std::size_t>(end - from);
    const unsigned found = matchMask(loadPiece(end - matchPiece), c) >> before;
    return found == 0 ? end : from + std::countr_zero(found);
  }
  while (from != end && *from != c) ++from;
  return from;
}
