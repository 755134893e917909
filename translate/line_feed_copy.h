#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "translate/piece_match.h"

// The bytes looked at in one step: five pieces, enough for most lines of
// text whole. Each line then costs one step, and the branch that ends the
// search goes the same way for nearly all of them; stepping a piece at a
// time, it went another way for each line length, and the processor
// guessed it wrong about once a line.
inline constexpr std::size_t lineFeedStep = 5 * matchPiece;

// The bytes copyToLineFeed may read and write past its window.
inline constexpr std::size_t lineFeedCopySlack = lineFeedStep;

// Copies the lineFeedStep bytes at `from` to `out` and gives the index of
// the first line feed among them, or lineFeedStep when none is.
inline std::size_t copyStepToLineFeed(const char* from, char* out) {
  std::uint64_t low = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    const TMatchPiece piece = loadPiece(from + i * matchPiece);
    storePiece(out + i * matchPiece, piece);
    low |= std::uint64_t{matchMask(piece, '\n')} << (i * matchPiece);
  }
  const TMatchPiece last = loadPiece(from + 4 * matchPiece);
  storePiece(out + 4 * matchPiece, last);
  // The last piece counts only when the first four hold no line feed; the
  // bit after its own sixteen stands for none in the whole step, so the
  // bits looked at are never all zero, which would be a branch of its own
  // in countr_zero.
  const auto high = std::uint64_t{matchMask(last, '\n')} | std::uint64_t{1}
                                                               << matchPiece;
  // Selected by masks, not by a conditional, which the compiler made a
  // branch.
  const std::uint64_t inLow = std::uint64_t{0} - std::uint64_t{low != 0};
  const std::uint64_t bits = (low & inLow) | (high & ~inLow);
  return static_cast<std::size_t>((4 * matchPiece) & ~inLow) +
         static_cast<std::size_t>(std::countr_zero(bits));
}

// Copies the bytes from `from` to `out` while it looks for the first line
// feed among the first `window` of them, and returns that line feed, or null
// when there is none. One pass over the bytes instead of a search and then
// a copy: they go lineFeedStep at a time, so up to lineFeedCopySlack bytes
// past the window are read and written (those written past the line feed
// are left undefined).
inline const char* copyToLineFeed(const char* from, std::size_t window,
                                  char* out) {
  for (std::size_t at = 0; at < window; at += lineFeedStep) {
    const std::size_t found = copyStepToLineFeed(from + at, out + at);
    if (found == lineFeedStep) continue;
    const std::size_t offset = at + found;
    return offset < window ? from + offset : nullptr;
  }
  return nullptr;
}
