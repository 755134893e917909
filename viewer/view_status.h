#pragma once

#include <span>
#include <string>
#include <string_view>

// The status line of the viewer at a width, right to left: the key hints
// that must always show, the position in the topic, what the line is
// about (the topic's title, or a message), and as many further hints as fit
// after all of those. What it is about is cut first, down to a few
// characters; then the position goes; a hint is shown whole or not at all.
//   width 80: " Cross references #8  lines 1-11/17   Tab:next ... ?:keys
//   q:quit" width 30: " Cross referen  lines 1-11/17 ? q"   (narrow: "? q"
//   alone)
struct TStatusParts {
  std::u32string_view about;
  std::u32string_view position;    // may be empty
  std::u32string_view hints;       // further hints, most useful first
  std::u32string_view keep;        // the hints that always show
  std::u32string_view narrowKeep;  // them below narrowWidth
};

// Below this width the hints that always show take their short form.
inline constexpr int narrowWidth = 40;

std::u32string statusLine(const TStatusParts& parts, int width);
