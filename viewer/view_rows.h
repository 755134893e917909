#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "viewer/view_source.h"

// One column of the screen. A character two columns wide fills its first
// cell; the second holds the character 0.
struct TCell {
  char32_t ch = U' ';
  int link = -1;  // index of the cross reference shown here, or -1
};

// One screen line of a laid-out topic.
struct TRow {
  std::vector<TCell> cells;
  int line = 0;                // the display line it belongs to, from 0
  std::int64_t position = -1;  // where it begins in the topic text, or -1
};

// Cuts a laid-out topic into screen lines: a display line holding line feeds
// becomes several, tabs go to the next multiple of 8 and control characters
// show as the replacement character.
std::vector<TRow> screenRows(const TViewTopic& topic, TViewSource& source);

// The characters of a row, wide characters once.
std::u32string rowText(const TRow& row);
