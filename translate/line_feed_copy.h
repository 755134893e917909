#pragma once

#include <cstddef>
#include <cstring>

#include "translate/byte_lanes.h"

// The bytes copyToLineFeed may read and write past its window.
inline constexpr std::size_t lineFeedCopySlack = sizeof(TByteLanes);

// Copies the bytes from `from` to `out` while it looks for the first line
// feed among the first `window` of them, and returns that line feed, or null
// when there is none. One pass over the bytes instead of a search and then
// a copy: they go sixteen at a time, so up to lineFeedCopySlack bytes past
// the window are read and written (those written past the line feed are
// left undefined).
inline const char* copyToLineFeed(const char* from, std::size_t window,
                                  char* out) {
  for (std::size_t at = 0; at < window; at += sizeof(TByteLanes)) {
    const TByteLanes piece = loadLanes(from + at);
    std::memcpy(out + at, &piece, sizeof piece);
    // All ones in the bytes that hold a line feed.
    const auto found = piece == static_cast<unsigned char>('\n');
    if (!anyLane(found)) continue;
    const std::size_t offset = at + static_cast<std::size_t>(firstLane(found));
    return offset < window ? from + offset : nullptr;
  }
  return nullptr;
}
