/*
 * Cuts each reference of a layout into one span per display line it touches. With lines at 0 and
 * 10 and 9 bytes shown on the first, a reference at position 8 with span 6 covers 7 to 13: it
 * gives 7 to 9, which opens, and 0 to 3, which closes.
 */
#include "viewer/reference_spans.h"

#include <algorithm>

std::vector<std::vector<TRefSpan>> referenceSpans(const THelpLayout& layout,
                                                  std::int64_t textLength) {
  const auto lines = layout.lines();
  const auto refs = layout.references();
  std::vector<std::vector<TRefSpan>> spans(lines.size());
  std::size_t first = 0;  // the first reference not yet ended
  for (std::size_t n = 0; n < lines.size(); ++n) {
    const std::int64_t start = lines[n].position;
    const std::int64_t end =
        n + 1 < lines.size() ? lines[n + 1].position : textLength;
    const auto shown = static_cast<std::int64_t>(lines[n].text.size());
    // Positions never decrease, so references end in order too.
    while (first < refs.size() && refs[first].line != 0 &&
           refs[first].position - 1 + refs[first].span < start) {
      ++first;
    }
    for (std::size_t r = first; r < refs.size(); ++r) {
      const THelpReference& ref = refs[r];
      // Reference positions count from 1, line positions from 0.
      const std::int64_t from = ref.position - 1;
      const std::int64_t to = from + ref.span;
      if (ref.line == 0 || from >= end) break;
      // A reference ending exactly where this line starts was closed on the line before; an empty
      // one at the start still belongs here.
      if (to < start || (to == start && from < start)) continue;
      TRefSpan span;
      span.reference = static_cast<int>(r);
      // Clamping keeps the span within the bytes shown, which can be fewer than the line covers.
      span.begin =
          static_cast<int>(std::clamp(from - start, std::int64_t{0}, shown));
      span.end =
          static_cast<int>(std::clamp(to - start, std::int64_t{0}, shown));
      span.opens = from >= start;
      span.closes = to <= end;
      spans[n].push_back(span);
    }
  }
  return spans;
}
