#pragma once

#include <cstddef>

#include "translate/byte_lanes.h"

// What findLineStartWith found: the byte it looked for, or else where to
// go on from.
struct TLineStartScan {
  const char* found = nullptr;  // a byte `a` or `b` just after a line feed
  // When nothing was found: the start of a line (or `from`) at or before
  // the first byte not looked at.
  const char* resume = nullptr;
};

// Looks for the first byte after `from` that follows a line feed and is `a`
// or `b`, in [from, last), sixty-four bytes at a time. Only the bytes after
// line feeds are looked at, so `from` must begin a line or a piece of one,
// and a line of `limit` bytes or more, which the line reader splits into
// pieces that begin elsewhere, is not passed: the search stops before it,
// as it does near `last`, and tells where to resume.
inline TLineStartScan findLineStartWith(const char* from, const char* last,
                                        char a, char b, std::size_t limit) {
  constexpr std::ptrdiff_t lane = sizeof(TByteLanes);
  constexpr std::ptrdiff_t stride = 4 * lane;
  const auto wantA = static_cast<unsigned char>(a);
  const auto wantB = static_cast<unsigned char>(b);
  // The start of the last sixty-four bytes seen that hold a line start: the
  // lines before it were shorter than the limit, so no piece began inside
  // them, and none begins in the bytes looked at while they lie closer to
  // it than the limit less the bytes of a look.
  const char* lastFed = from;
  const auto reach = static_cast<std::ptrdiff_t>(limit) - stride - 2 * lane;
  const char* at = from + 1;
  for (; last - at >= stride && at - lastFed < reach; at += stride) {
    TByteLanes fed{};
    TByteLanes hits{};
    for (std::ptrdiff_t k = 0; k < stride; k += lane) {
      const TByteLanes here = loadLanes(at + k);
      const auto begins =
          loadLanes(at + k - 1) == static_cast<unsigned char>('\n');
      fed |= begins;
      hits |= begins & ((here == wantA) | (here == wantB));
    }
    lastFed = anyLane(fed) ? at : lastFed;
    if (!anyLane(hits)) continue;
    for (std::ptrdiff_t k = 0;; k += lane) {
      const TByteLanes here = loadLanes(at + k);
      const auto begins =
          loadLanes(at + k - 1) == static_cast<unsigned char>('\n');
      const auto hit = begins & ((here == wantA) | (here == wantB));
      if (anyLane(hit)) return {at + k + firstLane(hit), nullptr};
    }
  }
  // The last line start before the bytes not looked at, or `from`.
  const char* resume = from;
  for (const char* p = at; p > from; --p) {
    if (p[-1] == '\n') {
      resume = p;
      break;
    }
  }
  return {nullptr, resume};
}
