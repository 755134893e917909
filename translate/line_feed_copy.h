#pragma once

#include <cstddef>
#include <cstring>

#include "translate/piece_match.h"

// The bytes looked at in one step.
inline constexpr std::size_t lineFeedPiece = matchPiece;

// The bytes copyToLineFeed may read and write past its window.
inline constexpr std::size_t lineFeedCopySlack = lineFeedPiece;

// Copies the lineFeedPiece bytes at `from` to `out` and gives the index of
// the first line feed among them, or lineFeedPiece when none is.
inline std::size_t copyPieceToLineFeed(const char* from, char* out) {
  const TMatchPiece piece = loadPiece(from);
  storePiece(out, piece);
  return firstMatch(piece, '\n');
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
