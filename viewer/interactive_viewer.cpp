#include "viewer/interactive_viewer.h"

#include <algorithm>
#include <charconv>
#include <cwctype>
#include <limits>

#include "viewer/text_decoder.h"

namespace {

// The status line's key hints, most useful first: the end is cut off on a
// narrow screen.
constexpr std::u32string_view keyHints =
    U"Tab:next Enter:follow Bksp:back /:find n:again i:index g:go ?:keys "
    U"q:quit";

constexpr std::u32string_view indexHints = U"Enter:open Esc:close letters:find";

constexpr std::u32string_view keyHelp[] = {
    U" Keys",
    U"",
    U"  Tab, Shift-Tab        select the next, previous cross reference",
    U"  Enter, mouse click    follow the selected cross reference",
    U"  Backspace, Alt-Left   go back to the topic before",
    U"  Up, Down              scroll by a line",
    U"  PgUp, PgDn, b, Space  scroll by a screen",
    U"  Home, End             go to the start, the end of the topic",
    U"  /                     search the text of all topics",
    U"  n                     search again",
    U"  i                     pick a topic from the list of names",
    U"  g                     go to a topic by name or context number",
    U"  ?                     show these keys",
    U"  q, Esc                quit",
    U"",
    U" Any key returns to the topic.",
};

constexpr int interruptStatus = 130;  // as for a program ended by Ctrl-C
constexpr int wheelStep = 3;

std::u32string ascii(std::string_view text) {
  return std::u32string(text.begin(), text.end());
}

std::u32string number(long long value) {
  return ascii(std::to_string(value));
}

std::string utf8(std::u32string_view text) {
  std::string bytes;
  for (char32_t ch : text) TTextDecoder::appendUtf8(ch, bytes);
  return bytes;
}

char32_t folded(char32_t ch) {
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(ch)));
}

std::u32string foldedText(std::u32string_view text) {
  std::u32string result(text);
  std::transform(result.begin(), result.end(), result.begin(), folded);
  return result;
}

bool startsFolded(std::u32string_view text, std::u32string_view prefix) {
  return text.size() >= prefix.size() &&
         foldedText(text.substr(0, prefix.size())) == foldedText(prefix);
}

// The text of the rows joined for searching: rows that end in white space
// continue the text of the row before (a wrapped paragraph), others are
// separated by a line feed, so that a search never runs across the end of a
// line that the source wrote as one.
struct TSearchText {
  std::u32string text;
  std::vector<std::size_t> rowStart;  // index in text of each row
};

TSearchText searchText(const std::vector<TRow>& rows) {
  TSearchText joined;
  for (const TRow& row : rows) {
    if (!joined.text.empty() &&
        !std::iswspace(static_cast<wint_t>(joined.text.back()))) {
      joined.text.push_back(U'\n');
    }
    joined.rowStart.push_back(joined.text.size());
    joined.text += foldedText(rowText(row));
  }
  return joined;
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

struct TFound {
  int row = 0;
  int column = 0;
  int length = 0;
};

// The first place at or after (row, column) where the folded needle occurs,
// in a row up to lastRow. The rows are searched a block at a time, each with
// the end of the rows before it that a match could begin in.
std::optional<TFound> findIn(const TTopicRows& rows, std::u32string_view needle,
                             int row, int column,
                             int lastRow = std::numeric_limits<int>::max()) {
  std::vector<TRow> chunk;
  std::vector<int> numbers;  // the row number of each row of the chunk
  for (int next = row; next < rows.count() &&
                       (numbers.empty() || numbers.front() <= lastRow);) {
    for (const int end = rows.blockEnd(next); next < end; ++next) {
      chunk.push_back(rows.row(next));
      numbers.push_back(next);
    }
    const TSearchText joined = searchText(chunk);
    std::size_t from = 0;
    const auto start = std::find(numbers.begin(), numbers.end(), row);
    if (start != numbers.end()) {
      // Columns are cells; turn the start column into a character index.
      const auto index = static_cast<std::size_t>(start - numbers.begin());
      from = joined.rowStart[index];
      const TRow& startRow = chunk[index];
      for (int c = 0; c < column && c < static_cast<int>(startRow.cells.size());
           ++c) {
        if (startRow.cells[static_cast<std::size_t>(c)].ch != 0) ++from;
      }
    }
    const std::size_t at = joined.text.find(needle, from);
    if (at != std::u32string::npos) {
      const auto after =
          std::upper_bound(joined.rowStart.begin(), joined.rowStart.end(), at);
      const auto found =
          static_cast<std::size_t>(after - joined.rowStart.begin()) - 1;
      const std::size_t inRow = at - joined.rowStart[found];
      const int first = cellColumn(chunk[found], inRow);
      const int last = cellColumn(chunk[found], inRow + needle.size());
      return TFound{numbers[found], first, std::max(last - first, 1)};
    }
    // Keep the rows at the end that a match going on in the next block
    // could begin in.
    std::size_t keep = chunk.size();
    while (keep > 0 &&
           joined.text.size() - joined.rowStart[keep - 1] < needle.size())
      --keep;
    if (keep > 0) --keep;
    chunk.erase(chunk.begin(),
                chunk.begin() + static_cast<std::ptrdiff_t>(keep));
    numbers.erase(numbers.begin(),
                  numbers.begin() + static_cast<std::ptrdiff_t>(keep));
  }
  return {};
}

void put(std::vector<TFrameCell>& row, int column, std::u32string_view text,
         TStyle style) {
  for (char32_t ch : text) {
    if (column >= static_cast<int>(row.size())) return;
    row[static_cast<std::size_t>(column++)] = {ch, style};
  }
}

}  // namespace

TViewer::TViewer(TViewSource& source, const TTopicAddress& start, int width,
                 int height)
    : source_(source),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)) {
  open({start, 0, -1});
}

void TViewer::resize(int width, int height) {
  const int selected = linkVisible(selected_) ? selected_ : -1;
  const int oldRows = rowCount();
  const int oldTop = top_;
  const std::int64_t anchor = top_ < oldRows ? rows_->row(top_).position : -1;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  open({topic_.address, 0, -1});
  if (selected >= 0 && linkRow_[static_cast<std::size_t>(selected)] >= 0) {
    selected_ = selected;
    showRow(linkRow_[static_cast<std::size_t>(selected)]);
    return;
  }
  // Without a selection on screen, the text at the top stays at the top.
  if (anchor >= 0) return scrollTo(rows_->rowAt(anchor));
  if (oldRows > 0) {
    scrollTo(static_cast<int>(static_cast<long long>(oldTop) *
                              static_cast<long long>(rowCount()) / oldRows));
  }
}

// The topic shown is let go before the next one is read, so that two large
// topics are never held at once; when the next cannot be read, the one
// shown before is read again.
void TViewer::open(const TPlace& place) {
  const bool shown = rows_.has_value();
  const TPlace current{topic_.address, top_, selected_};
  rows_.reset();
  topic_.blocks.reset();
  linkRow_.clear();
  try {
    show(place);
  } catch (...) {
    if (shown) show(current);
    throw;
  }
}

void TViewer::show(const TPlace& place) {
  TViewTopic topic = source_.layout(place.address, width_);
  rows_.emplace(topic, source_);
  topic_ = std::move(topic);
  linkRow_ = rows_->linkRows();
  match_.reset();
  selected_ = place.selected;
  if (selected_ >= static_cast<int>(topic_.targets.size()) ||
      (selected_ >= 0 && linkRow_[static_cast<std::size_t>(selected_)] < 0)) {
    selected_ = -1;
  }
  scrollTo(place.top);
}

void TViewer::goTo(const TTopicAddress& address) {
  const TPlace here{topic_.address, top_, selected_};
  open({address, 0, -1});
  history_.push_back(here);
}

void TViewer::follow(int link) {
  const int target = topic_.targets[static_cast<std::size_t>(link)];
  selected_ = link;
  goTo({target, -1, false});
}

void TViewer::back() {
  if (history_.empty()) {
    message_ = U"This is the first topic.";
    return;
  }
  open(history_.back());
  history_.pop_back();
}

int TViewer::page() const {
  return std::max(height_ - 1, 1);
}

int TViewer::maxTop() const {
  return std::max(rowCount() - page(), 0);
}

bool TViewer::linkVisible(int link) const {
  if (link < 0 || link >= static_cast<int>(linkRow_.size())) return false;
  const int row = linkRow_[static_cast<std::size_t>(link)];
  return row >= top_ && row < top_ + page();
}

// Scrolls, keeping a selection on the screen: when the selected reference
// leaves it, the first one shown is selected instead.
void TViewer::scrollTo(int top) {
  top_ = std::clamp(top, 0, maxTop());
  if (linkVisible(selected_)) return;
  for (int link = 0; link < static_cast<int>(linkRow_.size()); ++link) {
    if (linkVisible(link)) {
      selected_ = link;
      return;
    }
  }
}

void TViewer::showRow(int row) {
  if (row < top_) {
    top_ = std::clamp(row, 0, maxTop());
  } else if (row >= top_ + page()) {
    top_ = std::clamp(row - page() + 1, 0, maxTop());
  }
}

void TViewer::cycleLinks(bool forward) {
  const int count = static_cast<int>(topic_.targets.size());
  int placed = 0;
  for (int row : linkRow_) placed += row >= 0 ? 1 : 0;
  if (placed == 0) {
    message_ = U"This topic has no cross references.";
    return;
  }
  int link = selected_;
  if (link < 0) link = forward ? count - 1 : 0;
  do {
    link = (link + (forward ? 1 : count - 1)) % count;
  } while (linkRow_[static_cast<std::size_t>(link)] < 0);
  selected_ = link;
  showRow(linkRow_[static_cast<std::size_t>(link)]);
}

bool TViewer::handle(const TInput& input) {
  if (input.key == TKey::resize) {
    resize(input.column, input.row);
    return !done_;
  }
  message_.clear();
  if (input.key == TKey::interrupt) {
    done_ = true;
    exitStatus_ = interruptStatus;
    return false;
  }
  switch (mode_) {
    case TMode::reading:
      handleReading(input);
      break;
    case TMode::search:
    case TMode::goTo:
      handlePrompt(input);
      break;
    case TMode::index:
      handleIndex(input);
      break;
    case TMode::keys:
      if (input.key != TKey::none) mode_ = TMode::reading;
      break;
  }
  return !done_;
}

void TViewer::handleReading(const TInput& input) {
  switch (input.key) {
    case TKey::up:
      return scrollTo(top_ - 1);
    case TKey::down:
      return scrollTo(top_ + 1);
    case TKey::wheelUp:
      return scrollTo(top_ - wheelStep);
    case TKey::wheelDown:
      return scrollTo(top_ + wheelStep);
    case TKey::pageUp:
      return scrollTo(top_ - page());
    case TKey::pageDown:
      return scrollTo(top_ + page());
    case TKey::home:
      return scrollTo(0);
    case TKey::end:
      return scrollTo(maxTop());
    case TKey::tab:
      return cycleLinks(true);
    case TKey::backTab:
      return cycleLinks(false);
    case TKey::enter:
      if (!linkVisible(selected_)) {
        message_ = U"No cross reference is selected.";
        return;
      }
      return follow(selected_);
    case TKey::backspace:
    case TKey::back:
      return back();
    case TKey::escape:
      done_ = true;
      return;
    case TKey::mouse: {
      if (input.row < 0 || input.row >= page()) return;
      const int row = top_ + input.row;
      if (row >= rowCount()) return;
      const std::vector<TCell>& cells = rows_->row(row).cells;
      if (input.column < 0 || input.column >= static_cast<int>(cells.size())) {
        return;
      }
      const int link = cells[static_cast<std::size_t>(input.column)].link;
      if (link >= 0) follow(link);
      return;
    }
    case TKey::character:
      break;
    default:
      return;
  }
  switch (input.ch) {
    case U'q':
      done_ = true;
      return;
    case U' ':
      return scrollTo(top_ + page());
    case U'b':
      return scrollTo(top_ - page());
    case U'/':
      mode_ = TMode::search;
      typed_.clear();
      return;
    case U'n':
      return search(true);
    case U'g':
      mode_ = TMode::goTo;
      typed_.clear();
      return;
    case U'i':
      return openIndex();
    case U'?':
      mode_ = TMode::keys;
      return;
    default:
      return;
  }
}

void TViewer::handlePrompt(const TInput& input) {
  switch (input.key) {
    case TKey::escape:
      mode_ = TMode::reading;
      return;
    case TKey::backspace:
      if (typed_.empty()) {
        mode_ = TMode::reading;
        return;
      }
      typed_.pop_back();
      return;
    case TKey::enter:
      return runPrompt();
    case TKey::character:
      typed_.push_back(input.ch);
      return;
    default:
      return;
  }
}

void TViewer::runPrompt() {
  const TMode mode = mode_;
  mode_ = TMode::reading;
  if (mode == TMode::search) {
    if (!typed_.empty()) lastSearch_ = typed_;
    return search(false);
  }
  if (typed_.empty()) return;
  std::optional<int> context = source_.contextOf(utf8(typed_));
  if (!context) {
    int value = 0;
    const std::string digits = utf8(typed_);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc() && end == digits.data() + digits.size() &&
        value >= 0) {
      context = value;
    }
  }
  if (!context) {
    message_ = U"No topic is named " + typed_ + U".";
    return;
  }
  const TViewTopic probe = source_.layout({*context, -1, false}, width_);
  if (probe.address.missing) {
    message_ = U"Context " + number(*context) + U" has no topic.";
    return;
  }
  goTo({*context, -1, false});
}

// Searches the topics in file order from just after the last match (or from
// the top of the screen), coming round to the start of the file after the
// last topic.
void TViewer::search(bool again) {
  if (lastSearch_.empty()) {
    message_ = U"Nothing to search for: type / and a text.";
    return;
  }
  const std::u32string needle = foldedText(lastSearch_);
  int row = top_;
  int column = 0;
  if (match_) {
    row = match_->row;
    column = match_->column + 1;
  } else if (again) {
    row = top_;
  }
  std::optional<TFound> found = findIn(*rows_, needle, row, column);
  if (found) {
    match_ = TMatch{found->row, found->column, found->length};
    showRow(found->row);
    scrollTo(top_);
    return;
  }
  const TTopicAddress here = topic_.address;
  std::optional<TTopicAddress> record = source_.nextRecord(here);
  bool wrapped = false;
  while (true) {
    if (!record) {
      if (wrapped) break;
      wrapped = true;
      record = source_.nextRecord({});
      if (!record) break;
    }
    const bool home = here.offset >= 0 && record->offset == here.offset;
    if (home) {
      // The topic shown, from the top to where the search began.
      found = findIn(*rows_, needle, 0, 0, row);
    } else if (source_.mayHold(*record, needle)) {
      const TViewTopic candidate = source_.layout(*record, width_);
      found = findIn(TTopicRows(candidate, source_), needle, 0, 0);
    }
    if (found && home &&
        (found->row > row || (found->row == row && found->column >= column))) {
      found.reset();  // only the part before the start is still unsearched
    }
    if (found) {
      if (home) {
        open({here, 0, -1});
      } else {
        goTo(*record);
      }
      match_ = TMatch{found->row, found->column, found->length};
      showRow(found->row);
      scrollTo(top_);
      return;
    }
    if (home) break;
    record = source_.nextRecord(*record);
  }
  message_ = U"Not found: " + lastSearch_;
}

void TViewer::openIndex() {
  if (names_.empty()) {
    names_ = source_.names();
    std::stable_sort(
        names_.begin(), names_.end(),
        [this](const TTopicName& a, const TTopicName& b) {
          const std::u32string left = foldedText(source_.decode(a.name));
          const std::u32string right = foldedText(source_.decode(b.name));
          if (left != right) return left < right;
          return a.context < b.context;
        });
  }
  if (names_.empty()) {
    message_ = U"This help file has no topics to list.";
    return;
  }
  mode_ = TMode::index;
  typed_.clear();
  indexTop_ = 0;
  int cursor = 0;
  for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
    if (names_[static_cast<std::size_t>(i)].context == topic_.address.context) {
      cursor = i;
      break;
    }
  }
  moveIndexCursor(cursor);
}

void TViewer::moveIndexCursor(int to) {
  const int count = static_cast<int>(names_.size());
  const int shown = std::max(page() - 1, 1);  // the list has a title line
  indexCursor_ = std::clamp(to, 0, count - 1);
  if (indexCursor_ < indexTop_) indexTop_ = indexCursor_;
  if (indexCursor_ >= indexTop_ + shown) indexTop_ = indexCursor_ - shown + 1;
}

void TViewer::handleIndex(const TInput& input) {
  const int shown = std::max(page() - 1, 1);
  switch (input.key) {
    case TKey::up:
      return moveIndexCursor(indexCursor_ - 1);
    case TKey::down:
      return moveIndexCursor(indexCursor_ + 1);
    case TKey::pageUp:
      return moveIndexCursor(indexCursor_ - shown);
    case TKey::pageDown:
      return moveIndexCursor(indexCursor_ + shown);
    case TKey::home:
      return moveIndexCursor(0);
    case TKey::end:
      return moveIndexCursor(static_cast<int>(names_.size()) - 1);
    case TKey::escape:
      mode_ = TMode::reading;
      return;
    case TKey::backspace:
      if (!typed_.empty()) typed_.pop_back();
      return;
    case TKey::enter:
      mode_ = TMode::reading;
      return goTo(
          {names_[static_cast<std::size_t>(indexCursor_)].context, -1, false});
    case TKey::mouse: {
      const int entry = indexTop_ + input.row - 1;
      if (input.row < 1 || entry >= static_cast<int>(names_.size())) return;
      mode_ = TMode::reading;
      return goTo({names_[static_cast<std::size_t>(entry)].context, -1, false});
    }
    case TKey::character:
      break;
    default:
      return;
  }
  // Typing finds the first name that begins with what was typed.
  std::u32string prefix = typed_ + input.ch;
  for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
    if (startsFolded(source_.decode(names_[static_cast<std::size_t>(i)].name),
                     prefix)) {
      typed_ = prefix;
      return moveIndexCursor(i);
    }
  }
  message_ = U"No name begins with " + prefix + U".";
}

TFrame TViewer::frame() const {
  TFrame frame;
  frame.width = width_;
  frame.height = height_;
  frame.rows.assign(static_cast<std::size_t>(height_),
                    std::vector<TFrameCell>(static_cast<std::size_t>(width_)));
  switch (mode_) {
    case TMode::index:
      drawIndex(frame);
      break;
    case TMode::keys:
      drawKeys(frame);
      break;
    default:
      drawTopic(frame);
      break;
  }
  drawStatus(frame);
  return frame;
}

void TViewer::drawTopic(TFrame& frame) const {
  for (int r = 0; r < page() && top_ + r < rowCount(); ++r) {
    const int row = top_ + r;
    const std::vector<TCell>& cells = rows_->row(row).cells;
    std::vector<TFrameCell>& out = frame.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < width_ && c < static_cast<int>(cells.size()); ++c) {
      const TCell& cell = cells[static_cast<std::size_t>(c)];
      TStyle style = TStyle::text;
      if (cell.link >= 0) {
        style = cell.link == selected_ ? TStyle::selected : TStyle::link;
      }
      if (match_ && match_->row == row && c >= match_->column &&
          c < match_->column + match_->length) {
        style = TStyle::match;
      }
      out[static_cast<std::size_t>(c)] = {cell.ch, style};
    }
    // A wide character cut by the right edge is not drawn by halves.
    if (out.back().ch != 0 && width_ < static_cast<int>(cells.size()) &&
        cells[static_cast<std::size_t>(width_)].ch == 0) {
      out.back() = {U' ', TStyle::text};
    }
  }
}

std::u32string TViewer::indexLabel(int entry) const {
  const TTopicName& name = names_[static_cast<std::size_t>(entry)];
  return name.name.empty() ? U"(no name)" : source_.decode(name.name);
}

void TViewer::drawIndex(TFrame& frame) const {
  put(frame.rows[0], 0, U" Topics", TStyle::text);
  const int shown = std::max(page() - 1, 1);
  // The context numbers stand in a column after the longest name shown.
  std::size_t longest = 0;
  for (int i = 0; i < shown; ++i) {
    const int entry = indexTop_ + i;
    if (entry >= static_cast<int>(names_.size())) break;
    longest = std::max(longest, indexLabel(entry).size());
  }
  for (int i = 0; i < shown; ++i) {
    const int entry = indexTop_ + i;
    if (entry >= static_cast<int>(names_.size()) || i + 1 >= height_) break;
    std::u32string line = U"  " + indexLabel(entry);
    line.resize(longest + 4, U' ');
    line += number(names_[static_cast<std::size_t>(entry)].context);
    std::vector<TFrameCell>& out = frame.rows[static_cast<std::size_t>(i) + 1];
    const TStyle style = entry == indexCursor_ ? TStyle::chosen : TStyle::text;
    if (style == TStyle::chosen) {
      for (TFrameCell& cell : out) cell.style = style;
    }
    put(out, 0, line, style);
  }
}

void TViewer::drawKeys(TFrame& frame) const {
  int row = 0;
  for (std::u32string_view line : keyHelp) {
    if (row >= page()) break;
    put(frame.rows[static_cast<std::size_t>(row++)], 0, line, TStyle::text);
  }
}

std::u32string TViewer::statusTopic() const {
  const TTopicAddress& at = topic_.address;
  if (at.missing) {
    if (at.context < 0) return U"No help: the reference names no topic";
    return U"No help: context " + number(at.context) + U" has no topic";
  }
  if (at.context < 0) return U"Topic at offset " + number(at.offset);
  std::u32string text = source_.decode(source_.nameOf(at.context));
  if (!text.empty()) text += U" ";
  return text + U"#" + number(at.context);
}

void TViewer::drawStatus(TFrame& frame) const {
  std::vector<TFrameCell>& out = frame.rows.back();
  for (TFrameCell& cell : out) cell.style = TStyle::status;
  if (mode_ == TMode::search || mode_ == TMode::goTo) {
    const std::u32string prompt =
        (mode_ == TMode::search ? U"/" : U"Go to (name or number): ") + typed_;
    put(out, 0, prompt, TStyle::status);
    const int cursor = std::min(static_cast<int>(prompt.size()), width_ - 1);
    out[static_cast<std::size_t>(cursor)].style = TStyle::text;
    return;
  }
  // A message goes first, so that a narrow screen still shows it.
  std::u32string text = U" ";
  if (!message_.empty()) text += message_ + U"  ";
  if (mode_ == TMode::index) {
    text += number(indexCursor_ + 1) + U"/" +
            number(static_cast<long long>(names_.size()));
    if (!typed_.empty()) text += U"  " + typed_;
  } else {
    text += statusTopic();
    const int rows = rowCount();
    if (rows > 0) {
      const int last = std::min(top_ + page(), rows);
      text += U"  lines " + number(top_ + 1) + U"-" + number(last) + U"/" +
              number(rows);
    } else {
      text += U"  empty";
    }
  }
  if (message_.empty()) {
    text += U"  ";
    text += mode_ == TMode::index ? indexHints : keyHints;
  }
  put(out, 0, text, TStyle::status);
}
