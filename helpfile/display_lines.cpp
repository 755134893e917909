#include "helpfile/display_lines.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "helpfile/help_format.h"
#include "helpfile/memory_guard.h"

namespace {

using TStretch = std::pair<std::int64_t, std::int64_t>;  // [first, end)

// The stretches of topic text that references cover, in text order and
// without overlaps: damaged or hand-made files may have references that
// overlap or come out of order.
std::vector<TStretch> coveredText(const THelpLayout& layout) {
  std::vector<TStretch> covered;
  for (const THelpReference& ref : layout.references()) {
    if (ref.line == 0 || ref.span == 0) continue;
    covered.emplace_back(ref.position - 1, ref.position - 1 + ref.span);
  }
  std::sort(covered.begin(), covered.end());
  std::vector<TStretch> merged;
  for (const TStretch& s : covered) {
    if (!merged.empty() && s.first <= merged.back().second)
      merged.back().second = std::max(merged.back().second, s.second);
    else
      merged.push_back(s);
  }
  return merged;
}

std::vector<std::string> shownLines(const THelpLayout& layout) {
  const std::vector<TStretch> covered = coveredText(layout);
  std::vector<std::string> lines;
  lines.reserve(layout.lines().size());
  std::size_t next = 0;  // the first stretch that may reach this line
  for (const THelpLine& line : layout.lines()) {
    std::string text(line.text);
    const std::int64_t start = line.position;
    const std::int64_t end = start + static_cast<std::int64_t>(text.size());
    while (next < covered.size() && covered[next].second <= start) ++next;
    for (std::size_t c = next; c < covered.size() && covered[c].first < end;
         ++c) {
      const auto from =
          text.begin() + (std::max(covered[c].first, start) - start);
      const auto to = text.begin() + (std::min(covered[c].second, end) - start);
      std::replace(from, to, boundBlank, ' ');
    }
    lines.push_back(std::move(text));
  }
  return lines;
}

}  // namespace

std::vector<std::string> displayLines(const THelpLayout& layout) {
  return guardMemory({}, "lay out the topic",
                     [&] { return shownLines(layout); });
}
