#pragma once

#include <cstdint>
#include <vector>

#include "helpfile/help_reader.h"

// The part of one cross reference that lies on one display line, in bytes
// of the line's text.
struct TRefSpan {
  int reference = 0;    // index into the layout's references()
  int begin = 0;        // first byte of the line it covers
  int end = 0;          // just past the last one (begin for an empty link)
  bool opens = false;   // the reference begins on this line
  bool closes = false;  // and ends on it
};

// For each display line of the layout (line n at index n - 1), the pieces
// of references on it, left to right. A reference that a line break cuts
// has a piece on each of its lines; links outside the text have none.
std::vector<std::vector<TRefSpan>> referenceSpans(const THelpLayout& layout,
                                                  std::int64_t textLength);
