/*
 * Lays a topic out as rows of screen cells. screenRows() cuts each line at its line feeds,
 * piecesOf() divides each part where references begin and end, and appendChars() turns the decoded
 * characters into cells. A cell whose character is 0 is the right half of a wide character;
 * rowText() leaves such cells out.
 */
#include "viewer/view_rows.h"

#include <algorithm>
#include <cwchar>

#include "viewer/text_decoder.h"

namespace {

constexpr int tabStop = 8;

void appendChars(TRow& row, std::u32string_view chars, int link) {
  for (char32_t ch : chars) {
    // The first blank is added before the test, so a tab is never empty: after 3 cells it adds 5,
    // after 8 it adds 8.
    if (ch == U'\t') {
      do {
        row.cells.push_back({U' ', link});
      } while (row.cells.size() % tabStop != 0);
      continue;
    }
    // This also replaces U+0000, which keeps 0 free to mark the second half of a wide character.
    ch = TTextDecoder::shown(ch);
    int width = ::wcwidth(static_cast<wchar_t>(ch));
    if (width == 0) continue;  // combining marks have no column of their own
    // wcwidth() gives -1 for what the current locale cannot print; one replacement cell keeps the
    // columns aligned.
    if (width < 0) {
      ch = TTextDecoder::replacement;
      width = 1;
    }
    row.cells.push_back({ch, link});
    if (width == 2) row.cells.push_back({0, link});
  }
}

// A piece of a display line, shown in one style.
struct TPiece {
  std::size_t begin = 0;
  std::size_t end = 0;
  int link = -1;
};

// Splits the bytes [begin, end) of a line at the edges of the parts of
// references on it.
std::vector<TPiece> piecesOf(std::size_t begin, std::size_t end,
                             const std::vector<TViewSpan>& spans) {
  std::vector<TPiece> pieces;
  std::size_t at = begin;
  // Relies on the spans running left to right. For bytes 0 to 10 and a span 3 to 6 the pieces are
  // 0-3, 3-6 and 6-10. Clamping to `at` and `end` trims overlaps and whatever lies on another row,
  // and empty spans yield no piece.
  for (const TViewSpan& span : spans) {
    const std::size_t from =
        std::max(static_cast<std::size_t>(std::max(span.begin, 0)), at);
    const std::size_t to =
        std::min(static_cast<std::size_t>(std::max(span.end, 0)), end);
    if (from >= to) continue;
    if (from > at) pieces.push_back({at, from, -1});
    pieces.push_back({from, to, span.link});
    at = to;
  }
  if (at < end) pieces.push_back({at, end, -1});
  return pieces;
}

}  // namespace

std::vector<TRow> screenRows(const TViewTopic& topic, TViewSource& source) {
  static const std::vector<TViewSpan> none;
  std::vector<TRow> rows;
  for (std::size_t line = 0; line < topic.lines.size(); ++line) {
    const std::string& bytes = topic.lines[line];
    const std::vector<TViewSpan>& spans =
        line < topic.spans.size() ? topic.spans[line] : none;
    std::size_t begin = 0;
    // Runs at least once, so an empty line still gives an empty row. "a\nb" gives two rows with
    // the same `line`, and a line feed at the end gives a last empty row.
    while (true) {
      std::size_t end = bytes.find('\n', begin);
      if (end == std::string::npos) end = bytes.size();
      TRow row;
      row.line = static_cast<int>(line);
      if (line < topic.positions.size()) {
        // `begin` counts bytes from the start of the line, so a later row of the same line gets
        // its own position.
        row.position = topic.positions[line] + static_cast<std::int64_t>(begin);
      }
      for (const TPiece& piece : piecesOf(begin, end, spans)) {
        const std::string_view text = std::string_view(bytes).substr(
            piece.begin, piece.end - piece.begin);
        // Each piece is decoded on its own, because the bound blank counts as a blank only inside
        // a reference.
        appendChars(row, source.decode(text, piece.link >= 0), piece.link);
      }
      rows.push_back(std::move(row));
      if (end == bytes.size()) break;
      begin = end + 1;
    }
  }
  return rows;
}

std::u32string rowText(const TRow& row) {
  std::u32string text;
  for (const TCell& cell : row.cells) {
    if (cell.ch != 0) text.push_back(cell.ch);
  }
  return text;
}
