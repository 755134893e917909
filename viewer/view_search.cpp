#include "viewer/view_search.h"

#include <algorithm>
#include <cwctype>
#include <type_traits>

namespace {

std::wstring wide(std::u32string_view text) {
  return std::wstring(text.begin(), text.end());
}

bool hasCapital(std::u32string_view text) {
  return std::any_of(text.begin(), text.end(), [](char32_t ch) {
    return std::iswupper(static_cast<wint_t>(ch)) != 0;
  });
}

// Puts letters in lower case, which is how case is ignored.
template <class Text>
void fold(Text& text) {
  for (auto& ch : text) {
    if (ch >= 'A' && ch <= 'Z')
      ch = static_cast<std::remove_reference_t<decltype(ch)>>(ch - 'A' + 'a');
    else if (ch >= 0x80)
      ch = static_cast<std::remove_reference_t<decltype(ch)>>(
          std::towlower(static_cast<wint_t>(ch)));
  }
}

// Adds a row to the text searched: after a row that does not end in white
// space, a line feed first.
void appendRow(std::u32string& text, std::u32string_view row,
               std::vector<std::size_t>& rowStart) {
  if (!text.empty() && !std::iswspace(static_cast<wint_t>(text.back())))
    text.push_back(U'\n');
  rowStart.push_back(text.size());
  text += row;
}

// Where the new matches of a block's text end beyond: the end of the row
// carried from the block before, whose matches of its own are not new.
std::size_t carriedEnd(bool carried, const std::vector<std::size_t>& rowStart,
                       std::size_t textSize) {
  if (!carried) return 0;
  return rowStart.size() > 1 ? rowStart[1] : textSize;
}

// The cell column of the character at index `at` of a row's text.
int cellColumn(const TRow& row, std::size_t at) {
  std::size_t seen = 0;
  for (std::size_t column = 0; column < row.cells.size(); ++column) {
    if (row.cells[column].ch == 0) continue;
    if (seen == at) return static_cast<int>(column);
    ++seen;
  }
  return static_cast<int>(row.cells.size());
}

// The longest run of plain characters outside groups, classes and escapes
// that each match must hold; none when the pattern has an alternative.
std::u32string requiredRun(std::u32string_view pattern) {
  std::u32string longest;
  std::u32string run;
  int depth = 0;
  bool inClass = false;
  const auto end = [&] {
    if (run.size() > longest.size()) longest = run;
    run.clear();
  };
  for (std::size_t at = 0; at < pattern.size(); ++at) {
    const char32_t ch = pattern[at];
    if (inClass) {
      if (ch == U'\\') ++at;
      if (ch == U']') inClass = false;
      continue;
    }
    if (ch == U'|' && depth == 0) return {};
    const char32_t after = at + 1 < pattern.size() ? pattern[at + 1] : 0;
    const bool optional = after == U'?' || after == U'*' || after == U'{';
    const bool plain = std::u32string_view(U"\\^$.|?*+()[]{}").find(ch) ==
                       std::u32string_view::npos;
    if (depth > 0 || !plain || optional) {
      end();
      if (ch == U'\\') ++at;
      if (ch == U'(') ++depth;
      if (ch == U')' && depth > 0) --depth;
      if (ch == U'[') inClass = true;
      if (ch == U'{') at = std::min(pattern.find(U'}', at), pattern.size());
      continue;
    }
    run.push_back(
        static_cast<char32_t>(std::towlower(static_cast<wint_t>(ch))));
    if (after == U'+') end();
  }
  end();
  return longest;
}

}  // namespace

TSearchPattern::TSearchPattern(std::u32string_view pattern)
    : regex_(wide(pattern), std::regex::ECMAScript),
      quick_(TQuickRegex::of(pattern)),
      foldText_(!hasCapital(pattern)) {
  constexpr std::u32string_view special = U"\\^$.|?*+()[]{}";
  literal_ = pattern.find_first_of(special) == std::u32string_view::npos;
  required_ = requiredRun(pattern);
}

std::vector<std::pair<std::size_t, std::size_t>> TSearchPattern::matches(
    std::u32string_view text) const {
  std::vector<std::pair<std::size_t, std::size_t>> found;
  std::wstring subject = wide(text);
  if (foldText_) fold(subject);
  for (auto it = std::wsregex_iterator(subject.begin(), subject.end(), regex_);
       it != std::wsregex_iterator(); ++it) {
    if (it->length() == 0) continue;
    const auto begin = static_cast<std::size_t>(it->position());
    found.emplace_back(begin, begin + static_cast<std::size_t>(it->length()));
  }
  return found;
}

bool TSearchPattern::mayMatchAfter(std::u32string& text,
                                   std::size_t after) const {
  if (!quick_) return true;
  if (foldText_) fold(text);
  return quick_->matchEndsAfter(text, after);
}

namespace {

// The matches in the rows; with `carried`, the first row is the last one of
// the block before, and only matches that run on from it into the rows
// after it are new.
void findIn(const std::vector<TRow>& rows, const TSearchPattern& pattern,
            bool carried, int firstRow, std::vector<TFound>& found) {
  std::u32string text;
  std::vector<std::size_t> rowStart;
  for (const TRow& row : rows) appendRow(text, rowText(row), rowStart);
  std::u32string look = text;
  if (!pattern.mayMatchAfter(look, carriedEnd(carried, rowStart, text.size())))
    return;
  for (const auto& [begin, end] : pattern.matches(text)) {
    const auto next = std::upper_bound(rowStart.begin(), rowStart.end(), begin);
    const auto row = static_cast<std::size_t>(next - rowStart.begin()) - 1;
    const std::size_t rowEnd =
        row + 1 < rowStart.size() ? rowStart[row + 1] : text.size();
    if (carried && row == 0 && end <= rowEnd) continue;
    const std::size_t inRow = begin - rowStart[row];
    // A match that runs on into the next row is shown to its row's end.
    const int first = cellColumn(rows[row], inRow);
    const int last =
        cellColumn(rows[row], std::min(end, rowEnd) - rowStart[row]);
    found.push_back({firstRow + static_cast<int>(row) - (carried ? 1 : 0),
                     first, std::max(last - first, 1)});
  }
}

}  // namespace

std::vector<TFound> findAll(const std::vector<TRow>& rows,
                            const TSearchPattern& pattern) {
  std::vector<TFound> found;
  findIn(rows, pattern, false, 0, found);
  return found;
}

std::vector<TFound> findAll(const TTopicRows& rows,
                            const TSearchPattern& pattern) {
  std::vector<TFound> found;
  std::vector<TRow> chunk;
  for (int first = 0; first < rows.count();) {
    const int end = rows.blockEnd(first);
    // The last row of the block before comes along, for a match that runs
    // on from it.
    const bool carried = !chunk.empty();
    if (carried) chunk.erase(chunk.begin(), chunk.end() - 1);
    for (int r = first; r < end; ++r) chunk.push_back(rows.row(r));
    findIn(chunk, pattern, carried, first, found);
    first = end;
  }
  return found;
}

bool mayFind(const TViewTopic& topic, TViewSource& source,
             const TSearchPattern& pattern) {
  const int blocks = topic.blocks ? topic.blocks->blockCount() : 1;
  std::u32string rows;
  std::vector<std::size_t> rowStarts;
  std::u32string carried;  // the last row of the block before
  bool hasCarried = false;
  std::u32string text;
  std::vector<std::size_t> rowStart;
  for (int block = 0; block < blocks; ++block) {
    rows.clear();
    rowStarts.clear();
    if (topic.blocks) {
      appendRowTexts(topic.blocks->lines(block), source, rows, rowStarts);
    } else {
      appendRowTexts(topic, source, rows, rowStarts);
    }
    if (rowStarts.empty()) continue;
    rowStarts.push_back(rows.size());
    const auto rowOf = [&](std::size_t r) {
      return std::u32string_view(rows).substr(rowStarts[r],
                                              rowStarts[r + 1] - rowStarts[r]);
    };
    // The text findAll searches for the block, and which of its matches
    // are new: those that end beyond the row carried from the block before.
    text.clear();
    rowStart.clear();
    if (hasCarried) appendRow(text, carried, rowStart);
    for (std::size_t r = 0; r + 1 < rowStarts.size(); ++r)
      appendRow(text, rowOf(r), rowStart);
    const std::size_t after = carriedEnd(hasCarried, rowStart, text.size());
    if (pattern.mayMatchAfter(text, after)) return true;
    carried = rowOf(rowStarts.size() - 2);
    hasCarried = true;
  }
  return false;
}
