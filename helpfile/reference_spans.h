#pragma once

#include <cstdint>
#include <span>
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

// The pieces of references on the display lines of a topic, asked for one
// line after another from the first, left to right on each line. A
// reference that a line break cuts has a piece on each of its lines; links
// outside the text have none.
class TRefSpanner {
 public:
  // The topic must outlive the spanner.
  explicit TRefSpanner(const THelpTopic& topic);
  // With the topic's link positions and text length already known; they
  // must outlive the spanner too.
  TRefSpanner(const THelpTopic& topic, std::span<const std::int64_t> positions,
              std::int64_t textLength);

  // The pieces on the line that begins at `start` in the topic text, ends
  // (with the white space or line feed it takes) at `end` and shows
  // `shown` bytes; replaces what `spans` held.
  void spansOf(std::int64_t start, std::int64_t end, std::int64_t shown,
               std::vector<TRefSpan>& spans);

  // Where the spanner stands: a spanner put where another stood goes on
  // from the same line as that one.
  std::size_t mark() const { return first_; }
  void resume(std::size_t mark) { first_ = mark; }

 private:
  const THelpTopic& topic_;
  std::vector<std::int64_t> ownPositions_;
  std::span<const std::int64_t> positions_;
  std::int64_t textLength_;
  std::size_t first_ = 0;  // the first reference not yet ended
};

// For each display line of the layout (line n at index n - 1), the pieces
// of references on it.
std::vector<std::vector<TRefSpan>> referenceSpans(const THelpLayout& layout,
                                                  const THelpTopic& topic);
