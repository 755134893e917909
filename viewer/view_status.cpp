#include "viewer/view_status.h"

#include <algorithm>

std::u32string statusLine(const TStatusParts& parts, int width) {
  const std::u32string_view keep =
      width < narrowWidth ? parts.narrowKeep : parts.keep;
  const auto room = static_cast<std::size_t>(std::max(width, 0));
  std::u32string left = U" ";
  left += parts.about;
  std::u32string position;
  if (!parts.position.empty())
    position = U"  " + std::u32string(parts.position);
  // Room for what it is about, with a blank before the hints: it keeps at
  // least a few characters beside the position, or the position goes.
  constexpr std::size_t shortest = 16;
  const std::size_t right = keep.size() + 1;
  if (left.size() + position.size() + right > room) {
    const std::size_t kept = std::min(left.size(), shortest);
    if (room >= right + position.size() + kept) {
      left.resize(room - right - position.size());
    } else {
      position.clear();
      left.resize(room > right ? std::min(left.size(), room - right)
                               : std::min<std::size_t>(room, 1));
    }
  }
  std::u32string line = left + position;
  // Further hints, whole words only, in the room that is left.
  std::u32string further;
  std::u32string_view hints = parts.hints;
  while (!hints.empty()) {
    const std::size_t end = std::min(hints.find(U' '), hints.size());
    const std::u32string_view word = hints.substr(0, end);
    const std::size_t wanted =
        line.size() + 2 + further.size() + word.size() + 1 + right;
    if (wanted > room) break;
    further += word;
    further += U' ';
    hints.remove_prefix(std::min(end + 1, hints.size()));
  }
  const std::u32string tail = further + std::u32string(keep);
  if (line.size() + tail.size() < room) line.resize(room - tail.size(), U' ');
  line += tail;
  if (line.size() > room) line.resize(room);
  return line;
}
