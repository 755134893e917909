/*
 * Cuts a topic's cross references into the pieces that fall on its display lines. referenceSpans
 * walks the layout's lines in order and has one TRefSpanner fill a list for each. Between calls
 * the spanner changes nothing but first_, which moves past references that ended before the line
 * asked for, so lines must come in ascending order unless resume puts first_ back.
 */
#include "helpfile/reference_spans.h"

#include <algorithm>

TRefSpanner::TRefSpanner(const THelpTopic& topic)
    : topic_(topic),
      ownPositions_(linkPositions(topic)),
      positions_(ownPositions_),
      textLength_(topicTextLength(topic)) {}

TRefSpanner::TRefSpanner(const THelpTopic& topic,
                         std::span<const std::int64_t> positions,
                         std::int64_t textLength)
    : topic_(topic), positions_(positions), textLength_(textLength) {}

void TRefSpanner::spansOf(std::int64_t start, std::int64_t end,
                          std::int64_t shown, std::vector<TRefSpan>& spans) {
  spans.clear();
  // A reference past the end of the text lies on no line.
  auto placed = [&](std::size_t r) { return positions_[r] <= textLength_; };
  auto span = [&](std::size_t r) { return std::int64_t{topic_.links[r].span}; };
  // Positions never decrease, so references end in order too.
  while (first_ < positions_.size() && placed(first_) &&
         positions_[first_] - 1 + span(first_) < start) {
    ++first_;
  }
  for (std::size_t r = first_; r < positions_.size(); ++r) {
    const std::int64_t from = positions_[r] - 1;
    const std::int64_t to = from + span(r);
    if (!placed(r) || from >= end) break;
    // A reference that ended exactly where this line starts has no bytes here, but an empty one
    // standing at the start has from == to == start and is kept.
    if (to < start || (to == start && from < start)) continue;
    TRefSpan piece;
    piece.reference = static_cast<int>(r);
    // Link positions count from 1 and line offsets from 0. With start 10, shown 9 and a reference
    // over [7, 13), begin is clamped from -3 to 0 and end is 3; opens is then false and closes
    // true.
    piece.begin =
        static_cast<int>(std::clamp(from - start, std::int64_t{0}, shown));
    piece.end =
        static_cast<int>(std::clamp(to - start, std::int64_t{0}, shown));
    piece.opens = from >= start;
    piece.closes = to <= end;
    spans.push_back(piece);
  }
}

std::vector<std::vector<TRefSpan>> referenceSpans(const THelpLayout& layout,
                                                  const THelpTopic& topic) {
  const auto lines = layout.lines();
  TRefSpanner spanner(topic);
  const std::int64_t textLength = topicTextLength(topic);
  std::vector<std::vector<TRefSpan>> spans(lines.size());
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::int64_t end =
        n + 1 < lines.size() ? lines[n + 1].position : textLength;
    spanner.spansOf(lines[n].position, end,
                    static_cast<std::int64_t>(lines[n].text.size()), spans[n]);
  }
  return spans;
}
