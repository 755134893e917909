#include "viewer/view_rows.h"

#include <algorithm>
#include <cwchar>

#include "helpfile/text_decoder.h"

namespace {

constexpr int tabStop = 8;

// The columns a character other than a tab takes, 0 for a combining mark;
// one that cannot be shown becomes the replacement character.
int columnsOf(char32_t& ch) {
  if (ch >= U' ' && ch < 0x7F) return 1;  // most text: printable ASCII
  ch = TTextDecoder::shown(ch);
  const int width = ::wcwidth(static_cast<wchar_t>(ch));
  if (width >= 0) return width;
  ch = TTextDecoder::replacement;
  return 1;
}

// Puts the cells that the characters show as: out.put(ch, link) for each,
// the character 0 for the second cell of a wide one; out.columns() is the
// number of cells of the row so far.
template <class Out>
void appendChars(Out& out, std::u32string_view chars, int link) {
  for (char32_t ch : chars) {
    if (ch == U'\t') {
      do {
        out.put(U' ', link);
      } while (out.columns() % tabStop != 0);
      continue;
    }
    const int width = columnsOf(ch);
    if (width == 0) continue;  // combining marks have no column of their own
    out.put(ch, link);
    if (width == 2) out.put(0, link);
  }
}

bool takesColumns(std::u32string_view chars) {
  return std::any_of(chars.begin(), chars.end(), [](char32_t ch) {
    return ch == U'\t' || columnsOf(ch) > 0;
  });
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

// Visits the screen rows of display line `line` of the lines: the bytes
// [begin, end) of each, between its line feeds.
template <class Visit>
void forEachRow(const TViewLines& lines, std::size_t line, Visit visit) {
  const std::string& bytes = lines.lines[line];
  std::size_t begin = 0;
  while (true) {
    std::size_t end = bytes.find('\n', begin);
    if (end == std::string::npos) end = bytes.size();
    visit(begin, end);
    if (end == bytes.size()) break;
    begin = end + 1;
  }
}

const std::vector<TViewSpan>& spansOf(const TViewLines& lines,
                                      std::size_t line) {
  static const std::vector<TViewSpan> none;
  return line < lines.spans.size() ? lines.spans[line] : none;
}

// Makes each screen row of the lines through `out`: out.begin(line,
// position), then its cells (see appendChars).
template <class Out>
void buildRows(const TViewLines& lines, TViewSource& source, Out& out) {
  for (std::size_t line = 0; line < lines.lines.size(); ++line) {
    const std::string& bytes = lines.lines[line];
    forEachRow(lines, line, [&](std::size_t begin, std::size_t end) {
      std::int64_t position = -1;
      if (line < lines.positions.size()) {
        position = lines.positions[line] + static_cast<std::int64_t>(begin);
      }
      out.begin(static_cast<int>(line), position);
      for (const TPiece& piece : piecesOf(begin, end, spansOf(lines, line))) {
        const std::string_view text = std::string_view(bytes).substr(
            piece.begin, piece.end - piece.begin);
        appendChars(out, source.decode(text, piece.link >= 0), piece.link);
      }
    });
  }
}

struct TCellRows {
  std::vector<TRow> rows;

  void begin(int line, std::int64_t position) {
    TRow& row = rows.emplace_back();
    row.line = line;
    row.position = position;
  }
  void put(char32_t ch, int link) { rows.back().cells.push_back({ch, link}); }
  std::size_t columns() const { return rows.back().cells.size(); }
};

std::vector<TRow> rowsOf(const TViewLines& lines, TViewSource& source) {
  TCellRows out;
  buildRows(lines, source, out);
  return std::move(out.rows);
}

struct TRowTexts {
  std::u32string& text;
  std::vector<std::size_t>& starts;
  std::size_t cells = 0;

  void begin(int, std::int64_t) {
    starts.push_back(text.size());
    cells = 0;
  }
  void put(char32_t ch, int) {
    ++cells;
    if (ch != 0) text.push_back(ch);
  }
  std::size_t columns() const { return cells; }
};

// A topic held whole as one block.
class TWholeTopic : public TViewBlocks {
 public:
  explicit TWholeTopic(const TViewLines& lines) : lines_(lines) {}
  int blockCount() const override { return 1; }
  TViewLines lines(int) const override { return lines_; }

 private:
  TViewLines lines_;
};

// Blocks kept as rows: the screen and a search come back to the same few.
constexpr std::size_t keptBlocks = 8;

}  // namespace

std::vector<TRow> screenRows(const TViewTopic& topic, TViewSource& source) {
  return rowsOf(topic, source);
}

void appendRowTexts(const TViewLines& lines, TViewSource& source,
                    std::u32string& text, std::vector<std::size_t>& starts) {
  TRowTexts out{text, starts};
  buildRows(lines, source, out);
}

TTopicRows::TTopicRows(const TViewTopic& topic, TViewSource& source)
    : blocks_(topic.blocks ? topic.blocks
                           : std::make_shared<TWholeTopic>(topic)),
      source_(source),
      linkRows_(topic.targets.size(), -1) {
  // Rows are counted and each reference's first row found without making
  // the rows' cells: only the text of references is decoded.
  int rows = 0;
  for (int block = 0; block < blocks_->blockCount(); ++block) {
    firstRow_.push_back(rows);
    const TViewLines lines = blocks_->lines(block);
    for (std::size_t line = 0; line < lines.lines.size(); ++line) {
      const std::string_view bytes = lines.lines[line];
      forEachRow(lines, line, [&](std::size_t begin, std::size_t end) {
        for (const TPiece& piece : piecesOf(begin, end, spansOf(lines, line))) {
          if (piece.link < 0 || piece.link >= linkRowCount() ||
              linkRows_[static_cast<std::size_t>(piece.link)] >= 0)
            continue;
          const std::string_view text =
              bytes.substr(piece.begin, piece.end - piece.begin);
          if (takesColumns(source_.decode(text, true)))
            linkRows_[static_cast<std::size_t>(piece.link)] = rows;
        }
        ++rows;
      });
    }
  }
  firstRow_.push_back(rows);
}

int TTopicRows::count() const {
  return firstRow_.back();
}

int TTopicRows::blockOf(int row) const {
  const auto after = std::upper_bound(firstRow_.begin(), firstRow_.end(), row);
  return static_cast<int>(after - firstRow_.begin()) - 1;
}

int TTopicRows::blockEnd(int row) const {
  return firstRow_[static_cast<std::size_t>(blockOf(row)) + 1];
}

const TRow& TTopicRows::row(int r) const {
  const int block = blockOf(r);
  auto found = std::find_if(kept_.begin(), kept_.end(),
                            [&](const TKept& k) { return k.block == block; });
  if (found == kept_.end()) {
    if (kept_.size() == keptBlocks) kept_.pop_back();
    kept_.insert(kept_.begin(),
                 {block, rowsOf(blocks_->lines(block), source_)});
    found = kept_.begin();
  } else if (found != kept_.begin()) {
    std::rotate(kept_.begin(), found, found + 1);
    found = kept_.begin();
  }
  return found->rows[static_cast<std::size_t>(
      r - firstRow_[static_cast<std::size_t>(block)])];
}

int TTopicRows::rowAt(std::int64_t position) const {
  // Rows begin in text order: the last one that begins at or before it.
  int low = 0;
  int high = count();
  while (high - low > 1) {
    const int middle = low + (high - low) / 2;
    if (row(middle).position <= position) {
      low = middle;
    } else {
      high = middle;
    }
  }
  return low;
}

std::u32string rowText(const TRow& row) {
  std::u32string text;
  for (const TCell& cell : row.cells) {
    if (cell.ch != 0) text.push_back(cell.ch);
  }
  return text;
}
