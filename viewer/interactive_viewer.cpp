/*
 * Runs the interactive reading of a help file: turns each input event into a change of state, and
 * draws that state as a grid of styled cells. handle sends the event to the mode in force
 * (reading, prompt, index or key list), and frame later draws from the same members without
 * changing them. Moves to another topic go through open, which lays the topic out at the current
 * width and puts the old one back if that fails; goTo adds the history entry. Row numbers, matches
 * and link rows belong to one layout, so a new layout replaces them together.
 */
#include "viewer/interactive_viewer.h"

#include <algorithm>
#include <charconv>
#include <cwctype>

#include "helpfile/text_decoder.h"
#include "viewer/view_search.h"
#include "viewer/view_status.h"

namespace {

// The status line's key hints, most useful first, and those that always
// show: the end is left out on a narrow screen, never these.
constexpr std::u32string_view keyHints =
    U"Tab:next Enter:follow Bksp:back /:find n:again ]:next-topic i:index "
    U"g:go";
constexpr std::u32string_view keptHints = U"?:keys q:quit";
constexpr std::u32string_view narrowHints = U"? q";

constexpr std::u32string_view indexHints = U"Enter:open Tab:complete";
constexpr std::u32string_view keptIndexHints = U"Esc:close";

// Drawn by drawKeys, one entry to a screen row. The list is written by hand and not derived from
// the switches in handleReading and handleIndex, so a key changed there has to be changed here
// too.
constexpr std::u32string_view keyHelp[] = {
    U" Keys",
    U"",
    U"  Tab, Shift-Tab        select the next, previous cross reference",
    U"  Enter, mouse click    follow the selected cross reference",
    U"  Backspace, Alt-Left   go back to the topic before",
    U"  ], Ctrl-N             the next topic in the file",
    U"  [, Ctrl-P             the previous topic in the file",
    U"  t                     the contents (or the first topic)",
    U"  Up, Down              scroll by a line",
    U"  PgUp, PgDn, b, Space  scroll by a screen",
    U"  Left, Right, <, >     scroll sideways (> or < marks a cut line)",
    U"  Home, End             go to the start, the end of the topic",
    U"  /, \\                  search forward, backward: a regular",
    U"                        expression, case ignored unless it holds",
    U"                        a capital; Up, Down recall earlier ones",
    U"  n, N                  search again the same way, the other way",
    U"  i                     pick a topic from the list of names and",
    U"                        titles; type to filter it",
    U"  g                     go to a topic by name, title or number",
    U"  Tab (in g and i)      complete a name or title",
    U"  ?                     show these keys",
    U"  q, Esc                quit",
    U"",
    U" Any key returns to the topic.",
};

constexpr int interruptStatus = 130;  // as for a program ended by Ctrl-C
constexpr int wheelStep = 3;
constexpr int sidewaysStep = 8;

// Widens byte by byte, so it is right for ASCII only; text from the help file goes through
// source_.decode instead.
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

// Maps one character to one character, so folded text keeps its length and its positions.
// startsFolded relies on that when it cuts a prefix by size.
char32_t folded(char32_t ch) {
  return static_cast<char32_t>(std::towlower(static_cast<wint_t>(ch)));
}

std::u32string foldedText(std::u32string_view text) {
  std::u32string result(text);
  std::transform(result.begin(), result.end(), result.begin(), folded);
  return result;
}

// The size test comes first, since a text shorter than the prefix cannot begin with it. An empty
// prefix matches every text, so Tab on an empty prompt offers all names and titles.
bool startsFolded(std::u32string_view text, std::u32string_view prefix) {
  return text.size() >= prefix.size() &&
         foldedText(text.substr(0, prefix.size())) == foldedText(prefix);
}

// The longest text that every candidate begins with, ignoring case, in the
// case of the first one.
std::u32string commonStart(const std::vector<std::u32string>& candidates) {
  if (candidates.empty()) return {};
  std::u32string common = candidates.front();
  for (const std::u32string& other : candidates) {
    std::size_t n = 0;
    while (n < common.size() && n < other.size() &&
           folded(common[n]) == folded(other[n]))
      ++n;
    // Only ever shrinks, since n stops at the length of common. For "Print Setup" and "printer"
    // the loop stops at the blank against the "e", with n = 5, and leaves "Print".
    common.resize(n);
  }
  return common;
}

// The cells of a row up to its last one that shows something: a wrapped
// line ends in the blank it broke at, which needs no room.
int shownLength(const TRow& row) {
  std::size_t length = row.cells.size();
  // A blank that belongs to a link counts as shown, so the trimming stops there. A row of "ab" and
  // two plain blanks gives 2, a row of plain blanks gives 0.
  while (length > 0 && row.cells[length - 1].ch == U' ' &&
         row.cells[length - 1].link < 0)
    --length;
  return static_cast<int>(length);
}

// Writes one character to a cell from the given column on and drops what passes the right edge, so
// callers need not cut their text first. The column must not be negative, as only the upper bound
// is checked.
void put(std::vector<TFrameCell>& row, int column, std::u32string_view text,
         TStyle style) {
  for (char32_t ch : text) {
    if (column >= static_cast<int>(row.size())) return;
    row[static_cast<std::size_t>(column++)] = {ch, style};
  }
}

}  // namespace

// Width and height are held to at least 1 here and in resize, so that a frame has a first and a
// last cell and page never divides the screen into nothing. If the first topic cannot be read, the
// exception leaves the constructor, as there is no earlier topic to return to.
TViewer::TViewer(TViewSource& source, const TTopicAddress& start, int width,
                 int height)
    : source_(source),
      width_(std::max(width, 1)),
      height_(std::max(height, 1)) {
  open({start, 0, -1});
}

// Lays the topic out again for the new width. Row numbers do not survive that, so the place is
// carried over by the selected link, else by the text position of the top row, else by proportion.
void TViewer::resize(int width, int height) {
  // Taken before open, which replaces linkRow_ and selected_. A selection that was off the screen
  // does not count, so it cannot pull the view away from the text being read.
  const int selected = linkVisible(selected_) ? selected_ : -1;
  const int oldRows = rowCount();
  const int oldTop = top_;
  const std::int64_t anchor = top_ < oldRows ? rows_->row(top_).position : -1;
  width_ = std::max(width, 1);
  height_ = std::max(height, 1);
  open({topic_.address, 0, -1});
  if (selected >= 0 && linkRow_[static_cast<std::size_t>(selected)] >= 0) {
    selected_ = selected;
    // open has left the view at the top, so showRow moves down just far enough. With a page of 20
    // rows and the link now on row 50, the top becomes 50 - 20 + 1 = 31.
    showRow(linkRow_[static_cast<std::size_t>(selected)]);
    return;
  }
  // Without a selection on screen, the text at the top stays at the top.
  if (anchor >= 0) return scrollTo(rows_->rowAt(anchor));
  // Used when the top row has no text position. A top of 30 in 120 rows becomes 30 * 200 / 120 =
  // 50 in 200 rows; the product is taken in long long so that it cannot overflow an int.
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
  // Copied before anything is released, as show overwrites these members and the handler below
  // needs them to go back.
  const TPlace current{topic_.address, top_, selected_};
  rows_.reset();
  topic_.blocks.reset();
  linkRow_.clear();
  try {
    show(place);
  } catch (...) {
    // In the constructor nothing was shown yet, so only the exception is passed on. Otherwise the
    // former topic is laid out again first, and the caller sees the exception with the viewer
    // still usable.
    if (shown) show(current);
    throw;
  }
}

// Makes the place the current one: layout, rows, link rows, selection and scroll position. The
// layout and its rows are made before topic_ is assigned, so a failure in either leaves the old
// address in topic_.
void TViewer::show(const TPlace& place) {
  TViewTopic topic = source_.layout(place.address, width_);
  rows_.emplace(topic, source_);
  topic_ = std::move(topic);
  linkRow_ = rows_->linkRows();
  // Matches are held as rows and columns of the old layout and would mark the wrong cells in the
  // new one.
  match_.reset();
  matches_.clear();
  left_ = 0;
  selected_ = place.selected;
  // A remembered selection may no longer exist in the topic, or may have no row in this layout,
  // which linkRow_ marks with a negative number. Either way it is dropped, and scrollTo then picks
  // the first link on the screen.
  if (selected_ >= static_cast<int>(topic_.targets.size()) ||
      (selected_ >= 0 && linkRow_[static_cast<std::size_t>(selected_)] < 0)) {
    selected_ = -1;
  }
  scrollTo(place.top);
}

// Takes up a changed help file. What was derived from the old text is dropped: places known only
// by offset, the list of names and the current layout. It calls show and not open, because the
// former topic can no longer be read back from the old text.
void TViewer::sourceChanged(const TTopicAddress& address) {
  // Offsets change with the text; contexts stay.
  std::erase_if(history_,
                [](const TPlace& place) { return place.address.context < 0; });
  // Keeps the context alone, so that going back looks the topic up afresh in the new text. The
  // scroll position and selection stay, and show checks both against the new layout.
  for (TPlace& place : history_) place.address = {place.address.context};
  names_.clear();
  shown_.clear();
  namesLoaded_ = false;
  // shown_ holds indices into names_, and both are now empty, while moveIndexCursor and
  // handleIndex need at least one entry.
  if (mode_ == TMode::index) mode_ = TMode::reading;
  // Two addresses without a context would compare equal at -1, hence the test for a context first.
  // Only for the same topic do the old scroll position and selection mean anything.
  const bool same =
      address.context >= 0 && address.context == topic_.address.context;
  rows_.reset();
  topic_.blocks.reset();
  linkRow_.clear();
  show({address, same ? top_ : 0, same ? selected_ : -1});
}

// Moves to a topic and remembers the one left. The place is noted before open changes it but
// pushed only after open succeeds, so a topic that cannot be read adds no history entry.
void TViewer::goTo(const TTopicAddress& address) {
  const TPlace here{topic_.address, top_, selected_};
  open({address, 0, -1});
  history_.push_back(here);
}

void TViewer::openRecord(const std::optional<TTopicAddress>& record,
                         std::u32string_view none) {
  if (!record) {
    message_ = none;
    return;
  }
  goTo(*record);
}

void TViewer::openContents() {
  if (const std::optional<int> contents = source_.contextOf("Contents")) {
    return goTo({*contents, -1, false});
  }
  goTo(source_.firstTopic());
}

// The link is selected before goTo records the place, so that after a mouse click, too, going back
// finds the link that was followed selected.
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
  // The entry is removed only once its topic is open; if open throws, it stays for another try.
  // Nothing is pushed, so going back cannot itself be undone with Backspace.
  open(history_.back());
  history_.pop_back();
}

// The rows left for text, as the last screen row holds the status line. On a screen one row high
// this is still 1, which keeps paging moving and the clamps valid.
int TViewer::page() const {
  return std::max(height_ - 1, 1);
}

// The last top row that still fills the page: 100 rows on a screen of 25 give 100 - 24 = 76. A
// topic shorter than the page gives 0 and does not scroll.
int TViewer::maxTop() const {
  return std::max(rowCount() - page(), 0);
}

// Accepts -1 for no selection. A link without a row has a negative number in linkRow_ and fails
// the test against top_, which is never below 0.
bool TViewer::linkVisible(int link) const {
  if (link < 0 || link >= static_cast<int>(linkRow_.size())) return false;
  const int row = linkRow_[static_cast<std::size_t>(link)];
  return row >= top_ && row < top_ + page();
}

// Scrolls, keeping a selection on the screen: when the selected reference
// leaves it, the first one shown is selected instead.
void TViewer::scrollTo(int top) {
  top_ = std::clamp(top, 0, maxTop());
  // When no link is on the screen, the loop finds nothing and the old selection stays, though out
  // of sight. Enter therefore asks linkVisible before it follows.
  if (linkVisible(selected_)) return;
  for (int link = 0; link < static_cast<int>(linkRow_.size()); ++link) {
    if (linkVisible(link)) {
      selected_ = link;
      return;
    }
  }
}

// Of the rows on the screen: a topic's rows are not all at hand.
int TViewer::widestRow() const {
  int widest = 0;
  for (int r = top_; r < top_ + page() && r < rowCount(); ++r)
    widest = std::max(widest, shownLength(rows_->row(r)));
  return widest;
}

// The limit depends on the rows now on the screen, so the vertical position has to be settled
// first. A widest row of 100 cells at a width of 80 allows at most 20.
void TViewer::scrollSideways(int left) {
  left_ = std::clamp(left, 0, std::max(widestRow() - width_, 0));
}

// Scrolls by the least that brings the row into view and leaves a visible row where it is. Unlike
// scrollTo it does not touch the selection, which suits cycleLinks, where the link is already
// chosen.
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
  // Without this return the loop below would never end, as it runs until it meets a link that has
  // a row.
  if (placed == 0) {
    message_ = U"This topic has no cross references.";
    return;
  }
  int link = selected_;
  // Starts one step before the wanted link, since the loop moves first: forward from the last link
  // lands on 0, backward from 0 lands on the last.
  if (link < 0) link = forward ? count - 1 : 0;
  do {
    // Going back adds count - 1 in place of subtracting 1, so the remainder never turns negative:
    // with 3 links, 0 goes to (0 + 2) % 3 = 2. If only one link has a row, the loop comes round to
    // it again.
    link = (link + (forward ? 1 : count - 1)) % count;
  } while (linkRow_[static_cast<std::size_t>(link)] < 0);
  selected_ = link;
  showRow(linkRow_[static_cast<std::size_t>(link)]);
}

// Takes one input event and returns false once the viewer is done. A resize is dealt with before
// the message is cleared, so that changing the window does not wipe a message still unread; its
// column and row carry the new size.
bool TViewer::handle(const TInput& input) {
  if (input.key == TKey::resize) {
    resize(input.column, input.row);
    return !done_;
  }
  message_.clear();
  // Checked ahead of the mode switch, so that it ends the viewer from prompts and lists as well.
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
      // An event without a key leaves the list up.
      if (input.key != TKey::none) mode_ = TMode::reading;
      break;
  }
  return !done_;
}

// Named keys are settled by the first switch, which returns for each of them; only typed
// characters reach the second one.
void TViewer::handleReading(const TInput& input) {
  switch (input.key) {
    case TKey::up:
      return scrollTo(top_ - 1);
    case TKey::down:
      return scrollTo(top_ + 1);
    case TKey::left:
      return scrollSideways(left_ - sidewaysStep);
    case TKey::right:
      return scrollSideways(left_ + sidewaysStep);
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
    case TKey::nextTopic:
      return openRecord(source_.nextRecord(topic_.address),
                        U"This is the last topic of the file.");
    case TKey::previousTopic:
      return openRecord(source_.previousRecord(topic_.address),
                        U"This is the first topic of the file.");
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
      // Leaves out the status line, which lies just below the page.
      if (input.row < 0 || input.row >= page()) return;
      const int row = top_ + input.row;
      if (row >= rowCount()) return;
      const std::vector<TCell>& cells = rows_->row(row).cells;
      // Screen column to row column: with the view moved 8 to the right, a click in column 5 is
      // cell 13.
      const int column = input.column + left_;
      if (input.column < 0 || column >= static_cast<int>(cells.size())) return;
      // Copied out of the row, because follow replaces rows_ and the cells with it.
      const int link = cells[static_cast<std::size_t>(column)].link;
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
    case U'<':
      return scrollSideways(left_ - sidewaysStep);
    case U'>':
      return scrollSideways(left_ + sidewaysStep);
    case U']':
      return handleReading({TKey::nextTopic});
    case U'[':
      return handleReading({TKey::previousTopic});
    case U't':
      return openContents();
    case U'/':
      return startSearch(true);
    case U'\\':
      return startSearch(false);
    case U'n':
      return search(searchForward_);
    case U'N':
      return search(!searchForward_);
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

void TViewer::startSearch(bool forward) {
  mode_ = TMode::search;
  searchForward_ = forward;
  typed_.clear();
  // One past the newest entry stands for the empty line, so the first Up recalls the latest
  // search.
  recalled_ = searches_.size();
}

// Steps through 0 to searches_.size(), where the last position is an empty line. With three
// searches, Up goes from 3 to 2, the newest, and stops at 0; Down past 2 clears the line. A
// recalled text replaces what was typed.
void TViewer::recallSearch(int step) {
  if (searches_.empty()) return;
  const auto last = static_cast<long>(searches_.size());
  const long at = std::clamp(static_cast<long>(recalled_) + step, 0L, last);
  recalled_ = static_cast<std::size_t>(at);
  typed_ = at == last ? std::u32string() : searches_[recalled_];
}

void TViewer::handlePrompt(const TInput& input) {
  switch (input.key) {
    case TKey::escape:
      mode_ = TMode::reading;
      return;
    case TKey::backspace:
      // Backspace on an empty line leaves the prompt, as Escape does.
      if (typed_.empty()) {
        mode_ = TMode::reading;
        return;
      }
      typed_.pop_back();
      return;
    case TKey::enter:
      return runPrompt();
    case TKey::up:
      if (mode_ == TMode::search) recallSearch(-1);
      return;
    case TKey::down:
      if (mode_ == TMode::search) recallSearch(1);
      return;
    case TKey::tab:
      if (mode_ == TMode::goTo) complete();
      return;
    case TKey::character:
      typed_.push_back(input.ch);
      return;
    default:
      return;
  }
}

// Reads and sorts the names on first use; later calls return at once until sourceChanged clears
// the flag. The order is by name ignoring case, then by context, and the index and the title
// lookup both follow it.
void TViewer::loadNames() {
  if (namesLoaded_) return;
  namesLoaded_ = true;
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

// Tab in the go-to prompt: the names and titles that begin with what was
// typed complete it as far as they agree.
void TViewer::complete() {
  loadNames();
  std::vector<std::u32string> candidates;
  for (const TTopicName& entry : names_) {
    // Names and titles are compared in decoded form, as shown to the user. A text that occurs
    // twice is listed once, so the count in the message is of different texts.
    for (const std::string* text : {&entry.name, &entry.title}) {
      std::u32string shown = source_.decode(*text);
      if (!shown.empty() && startsFolded(shown, typed_) &&
          std::find(candidates.begin(), candidates.end(), shown) ==
              candidates.end())
        candidates.push_back(std::move(shown));
    }
  }
  if (candidates.empty()) {
    message_ = U"No name or title begins with " + typed_ + U".";
    return;
  }
  const std::u32string common = commonStart(candidates);
  // Replaces the typed text, so its case becomes that of the first candidate. Text that cannot be
  // extended is left as typed.
  if (common.size() > typed_.size()) typed_ = common;
  if (candidates.size() == 1) return;
  message_ = number(static_cast<long long>(candidates.size())) + U" match:";
  // Names at most five: seven candidates give "7 match:", the first five and then "...".
  for (std::size_t i = 0; i < candidates.size() && i < 5; ++i)
    message_ += (i == 0 ? U" " : U", ") + candidates[i];
  if (candidates.size() > 5) message_ += U", ...";
}

// Takes the first entry in the order of names_ when titles repeat. loadNames has to run before it,
// and an empty title must not be asked for, as it would match an untitled topic.
std::optional<int> TViewer::contextOfTitle(std::u32string_view title) const {
  const std::u32string wanted = foldedText(title);
  for (const TTopicName& entry : names_) {
    if (foldedText(source_.decode(entry.title)) == wanted) return entry.context;
  }
  return {};
}

void TViewer::runPrompt() {
  const TMode mode = mode_;
  // Leaves the prompt first, whatever the outcome, so that a message about a failure appears over
  // the topic.
  mode_ = TMode::reading;
  if (mode == TMode::search) {
    if (!typed_.empty()) {
      lastSearch_ = typed_;
      // Removes an earlier copy, so each text stands once in the list and the latest use is the
      // newest entry.
      std::erase(searches_, typed_);
      searches_.push_back(typed_);
    }
    // An empty line keeps lastSearch_ and so repeats the last search, in the direction just
    // chosen.
    return search(searchForward_);
  }
  if (typed_.empty()) return;
  // Tries the text as a name, then as a context number, then as a title. A topic named "12" thus
  // comes before context 12, which comes before a topic titled "12".
  std::optional<int> context = source_.contextOf(utf8(typed_));
  if (!context) {
    int value = 0;
    const std::string digits = utf8(typed_);
    const auto [end, error] =
        std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // The whole text must be a number: "12a" stops before the end, a value too large for int sets
    // the error, and "-5" fails the last test. All three go on to the title lookup.
    if (error == std::errc() && end == digits.data() + digits.size() &&
        value >= 0) {
      context = value;
    }
  }
  if (!context) {
    loadNames();
    context = contextOfTitle(typed_);
  }
  if (!context) {
    message_ = U"No topic is named " + typed_ + U".";
    return;
  }
  // Only the missing flag is wanted here, so the width does not matter. Asking first keeps the
  // current topic on the screen and the history unchanged when the number leads nowhere.
  const TViewTopic probe = source_.layout({*context, -1, false}, 1);
  if (probe.address.missing) {
    message_ = U"Context " + number(*context) + U" has no topic.";
    return;
  }
  goTo({*context, -1, false});
}

// The match of the current topic after (row, column), or the last one
// before it; false when there is none.
bool TViewer::findHere(bool forward, int row, int column) {
  const TSearchPattern pattern(lastSearch_);
  if (!mayFind(topic_, source_, pattern)) return false;
  const std::vector<TFound> found = findAll(*rows_, pattern);
  // The start position itself counts as after. With matches at (3,4), (3,10) and (5,0) and the one
  // at (3,10) shown, search passes column 11 forward and gets (5,0), and column 10 backward and
  // gets (3,4).
  const auto before = [&](const TFound& f) {
    return f.row < row || (f.row == row && f.column < column);
  };
  const TFound* chosen = nullptr;
  // Relies on the matches coming in text order: forward stops at the first one not before the
  // start, backward keeps overwriting until the last one before it.
  for (const TFound& f : found) {
    if (forward && !before(f)) {
      chosen = &f;
      break;
    }
    if (!forward && before(f)) chosen = &f;
  }
  if (chosen == nullptr) return false;
  match_ = TMatch{chosen->row, chosen->column, chosen->length};
  matches_.clear();
  for (const TFound& f : found) matches_.push_back({f.row, f.column, f.length});
  showRow(chosen->row);
  // showRow may have left the selected link off the screen; scrolling to the same place puts the
  // selection right.
  scrollTo(top_);
  // A match beyond the right edge brings the columns that hold it.
  if (chosen->column < left_ ||
      chosen->column + chosen->length > left_ + width_)
    scrollSideways(chosen->column - width_ / 2);
  return true;
}

// Searches the topics in file order, forward or backward, from just past
// the match shown (or from the top of the screen), coming round at the
// end of the file.
void TViewer::search(bool forward) {
  if (lastSearch_.empty()) {
    message_ = U"Nothing to search for: type / and a text.";
    return;
  }
  std::optional<TSearchPattern> pattern;
  try {
    // Compiled here to catch a bad expression before any topic is touched; findHere builds the
    // same pattern again outside the try block.
    pattern.emplace(lastSearch_);
  } catch (const std::regex_error&) {
    message_ = U"Not a regular expression: " + lastSearch_;
    return;
  }
  // Without a match the screen sets the start: its top row going forward, the row below its last
  // going backward, so that matches on the screen are found either way. With a match, scrolling
  // since then has no effect on where the search goes on.
  int row = forward ? top_ : top_ + page();
  int column = 0;
  if (match_) {
    row = match_->row;
    column = match_->column + (forward ? 1 : 0);
  }
  if (findHere(forward, row, column)) return;
  // Topics the pattern cannot be in are passed over without a layout.
  const std::u32string folded =
      pattern->literal() ? foldedText(lastSearch_) : pattern->required();
  const TTopicAddress here = topic_.address;
  const auto step = [&](const std::optional<TTopicAddress>& from) {
    if (!from)
      return forward ? source_.nextRecord({}) : source_.previousRecord({});
    return forward ? source_.nextRecord(*from) : source_.previousRecord(*from);
  };
  std::optional<TTopicAddress> record = step(here);
  bool wrapped = false;
  while (true) {
    if (!record) {
      // The second time the end is reached, the search stops. This ends the loop even when the
      // starting topic has no offset and home can never become true.
      if (wrapped) break;
      wrapped = true;
      record = step(std::nullopt);
      if (!record) break;
    }
    const bool home = here.offset >= 0 && record->offset == here.offset;
    std::vector<TFound> found;
    if (home) {
      if (mayFind(topic_, source_, *pattern)) found = findAll(*rows_, *pattern);
    } else if (source_.mayHold(*record, folded)) {
      // Laid out at the width in use, so the matches found here are the ones findHere meets after
      // the topic is opened.
      const TViewTopic candidate = source_.layout(*record, width_);
      if (mayFind(candidate, source_, *pattern))
        found = findAll(TTopicRows(candidate, source_), *pattern);
    }
    // In the topic it started from, only the part before the start (after
    // it, searching backward) is still unsearched.
    const TFound* next =
        found.empty() ? nullptr : (forward ? &found.front() : &found.back());
    if (next != nullptr && home) {
      const bool before =
          next->row < row || (next->row == row && next->column < column);
      // Forward keeps a match only if it lies before the start, backward only if it does not. A
      // sole match that is already shown is therefore found again after coming round.
      if (before != forward) next = nullptr;
    }
    if (next != nullptr) {
      if (home) {
        // The same topic is opened again without a history entry, since the reader has not left
        // it.
        open({here, 0, -1});
      } else {
        goTo(*record);
      }
      // open has cleared the match, so it is looked up again from the topic's start, or from past
      // its last row going backward. rowCount is that of the topic just opened.
      findHere(forward, forward ? 0 : rowCount(), 0);
      if (wrapped)
        message_ = forward ? U"Search wrapped to the start of the file."
                           : U"Search wrapped to the end of the file.";
      return;
    }
    if (home) break;
    record = step(record);
  }
  message_ = U"Not found: " + lastSearch_;
}

void TViewer::openIndex() {
  loadNames();
  if (names_.empty()) {
    message_ = U"This help file has no topics to list.";
    return;
  }
  mode_ = TMode::index;
  // The empty filter lets every entry by, and names_ is not empty here, so this cannot be refused.
  // It also clears typed_, which holds the filter while the index is up.
  filterIndex({});
  // Opens the list on the current topic, or on the first entry when that topic is not listed.
  int cursor = 0;
  for (int i = 0; i < static_cast<int>(shown_.size()); ++i) {
    if (names_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(i)])]
            .context == topic_.address.context) {
      cursor = i;
      break;
    }
  }
  indexTop_ = 0;
  moveIndexCursor(cursor);
}

// Lets by the entries whose name or title holds the text, ignoring case;
// a text that would let none by is refused.
void TViewer::filterIndex(std::u32string filter) {
  const std::u32string wanted = foldedText(filter);
  std::vector<int> shown;
  for (int i = 0; i < static_cast<int>(names_.size()); ++i) {
    const TTopicName& entry = names_[static_cast<std::size_t>(i)];
    if (wanted.empty() ||
        foldedText(source_.decode(entry.name)).find(wanted) !=
            std::u32string::npos ||
        foldedText(source_.decode(entry.title)).find(wanted) !=
            std::u32string::npos)
      shown.push_back(i);
  }
  // Refusing leaves typed_ and shown_ as they were, so they still fit together, and shown_ is
  // never empty while the index is up. A typed character that matches nothing is thus simply not
  // added.
  if (shown.empty()) {
    message_ = U"No name or title holds " + filter + U".";
    return;
  }
  typed_ = std::move(filter);
  shown_ = std::move(shown);
  indexTop_ = 0;
  moveIndexCursor(0);
}

// Needs a non-empty shown_, as the clamp would otherwise have its upper bound below its lower. The
// list scrolls only as far as needed: with 23 list rows, moving to entry 30 from the top gives 30
// - 23 + 1 = 8 as the first entry.
void TViewer::moveIndexCursor(int to) {
  const int count = static_cast<int>(shown_.size());
  const int shown = std::max(page() - 1, 1);  // the list has a title line
  indexCursor_ = std::clamp(to, 0, count - 1);
  if (indexCursor_ < indexTop_) indexTop_ = indexCursor_;
  if (indexCursor_ >= indexTop_ + shown) indexTop_ = indexCursor_ - shown + 1;
}

void TViewer::handleIndex(const TInput& input) {
  const int shown = std::max(page() - 1, 1);
  const auto entryAt = [this](int at) -> const TTopicName& {
    return names_[static_cast<std::size_t>(
        shown_[static_cast<std::size_t>(at)])];
  };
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
      return moveIndexCursor(static_cast<int>(shown_.size()) - 1);
    case TKey::escape:
      mode_ = TMode::reading;
      return;
    case TKey::backspace:
      if (!typed_.empty()) filterIndex(typed_.substr(0, typed_.size() - 1));
      return;
    case TKey::tab: {
      // The names and titles let by that begin with the filter complete it.
      std::vector<std::u32string> candidates;
      for (const int at : shown_) {
        const TTopicName& entry = names_[static_cast<std::size_t>(at)];
        for (const std::string* text : {&entry.name, &entry.title}) {
          std::u32string decoded = source_.decode(*text);
          if (!decoded.empty() && startsFolded(decoded, typed_))
            candidates.push_back(std::move(decoded));
        }
      }
      const std::u32string common = commonStart(candidates);
      // With no candidates common is empty and nothing happens. Otherwise the longer text becomes
      // the filter, which the candidates themselves hold, so it is not refused.
      if (common.size() > typed_.size()) filterIndex(common);
      return;
    }
    case TKey::enter:
      mode_ = TMode::reading;
      return goTo({entryAt(indexCursor_).context, -1, false});
    case TKey::mouse: {
      const int entry = indexTop_ + input.row - 1;
      if (input.row < 1 || entry >= static_cast<int>(shown_.size())) return;
      mode_ = TMode::reading;
      return goTo({entryAt(entry).context, -1, false});
    }
    case TKey::character:
      return filterIndex(typed_ + input.ch);
    default:
      return;
  }
}

// Builds the whole screen anew from the current state on each call. A window below the minimum
// gets only the message, cut to fit, so the drawing code after it can count on some room.
TFrame TViewer::frame() const {
  TFrame frame;
  frame.width = width_;
  frame.height = height_;
  frame.rows.assign(static_cast<std::size_t>(height_),
                    std::vector<TFrameCell>(static_cast<std::size_t>(width_)));
  if (width_ < minimumWidth || height_ < minimumHeight) {
    put(frame.rows[0], 0, U"Window too small: make it at least 20x5.",
        TStyle::status);
    return frame;
  }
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
    const TRow& shownRow = rows_->row(row);
    const std::vector<TCell>& cells = shownRow.cells;
    const int length = static_cast<int>(cells.size());
    const int shown = shownLength(shownRow);
    std::vector<TFrameCell>& out = frame.rows[static_cast<std::size_t>(r)];
    for (int c = 0; c < width_ && left_ + c < length; ++c) {
      const TCell& cell =
          cells[static_cast<std::size_t>(left_) + static_cast<std::size_t>(c)];
      // Later choices override earlier ones: link, then any match, then the current match. The
      // current one is in matches_ as well, so testing it last is what sets it apart.
      TStyle style = TStyle::text;
      if (cell.link >= 0) {
        style = cell.link == selected_ ? TStyle::selected : TStyle::link;
      }
      const auto covers = [&](const TMatch& m) {
        return m.row == row && left_ + c >= m.column &&
               left_ + c < m.column + m.length;
      };
      if (std::any_of(matches_.begin(), matches_.end(), covers))
        style = TStyle::otherMatch;
      if (match_ && covers(*match_)) style = TStyle::match;
      out[static_cast<std::size_t>(c)] = {cell.ch, style};
    }
    // A wide character cut by an edge is not drawn by halves.
    if (left_ < length && out.front().ch == 0)
      out.front() = {U' ', TStyle::text};
    // A cell with character 0 is the second half of a wide character. If the first cell beyond the
    // edge is one, its first half stands in the last column and is blanked.
    if (out.back().ch != 0 && left_ + width_ < length &&
        cells[static_cast<std::size_t>(left_) +
              static_cast<std::size_t>(width_)]
                .ch == 0) {
      out.back() = {U' ', TStyle::text};
    }
    // Nothing is cut off without a mark at the edge.
    if (left_ + width_ < shown) out.back() = {U'>', TStyle::status};
    if (left_ > 0 && shown > 0) out.front() = {U'<', TStyle::status};
  }
}

std::u32string TViewer::indexLabel(int entry) const {
  const TTopicName& name =
      names_[static_cast<std::size_t>(shown_[static_cast<std::size_t>(entry)])];
  return name.name.empty() ? U"(no name)" : source_.decode(name.name);
}

void TViewer::drawIndex(TFrame& frame) const {
  put(frame.rows[0], 0, U" Topics", TStyle::text);
  const int shown = std::max(page() - 1, 1);
  // The context numbers stand in a column after the longest name shown,
  // the titles after them.
  std::size_t longest = 0;
  // Measured over the entries on the screen only, so the columns can shift as the list scrolls.
  std::size_t widestNumber = 0;
  for (int i = 0; i < shown; ++i) {
    const int entry = indexTop_ + i;
    if (entry >= static_cast<int>(shown_.size())) break;
    longest = std::max(longest, indexLabel(entry).size());
    widestNumber =
        std::max(widestNumber,
                 number(names_[static_cast<std::size_t>(
                                   shown_[static_cast<std::size_t>(entry)])]
                            .context)
                     .size());
  }
  for (int i = 0; i < shown; ++i) {
    const int entry = indexTop_ + i;
    if (entry >= static_cast<int>(shown_.size()) || i + 1 >= height_) break;
    const TTopicName& name = names_[static_cast<std::size_t>(
        shown_[static_cast<std::size_t>(entry)])];
    const std::u32string label = indexLabel(entry);
    std::u32string line = U"  " + label;
    // Two cells of indent, the longest label and a gap of two. With a longest label of 10 and
    // numbers up to 3 digits, numbers start in column 14 and titles in column 10 + 4 + 3 + 2 = 19.
    line.resize(longest + 4, U' ');
    line += number(name.context);
    const std::u32string title = source_.decode(name.title);
    // A title equal to the label would only repeat it.
    if (!title.empty() && title != label) {
      line.resize(longest + 4 + widestNumber + 2, U' ');
      line += title;
    }
    std::vector<TFrameCell>& out = frame.rows[static_cast<std::size_t>(i) + 1];
    const TStyle style = entry == indexCursor_ ? TStyle::chosen : TStyle::text;
    if (style == TStyle::chosen) {
      // Styles the full width of the row, so the cursor bar reaches past the end of the text.
      for (TFrameCell& cell : out) cell.style = style;
    }
    put(out, 0, line, style);
  }
}

void TViewer::drawKeys(TFrame& frame) const {
  int row = 0;
  for (std::u32string_view line : keyHelp) {
    // What does not fit above the status line is left out; the list does not scroll.
    if (row >= page()) break;
    put(frame.rows[static_cast<std::size_t>(row++)], 0, line, TStyle::text);
  }
}

// Gives the title and "#" with the context number. A topic without a context shows its title
// alone, and a missing one says what was asked for.
std::u32string TViewer::statusTopic() const {
  const TTopicAddress& at = topic_.address;
  if (at.missing) {
    if (at.context < 0) return U"No help: the reference names no topic";
    return U"No help: context " + number(at.context) + U" has no topic";
  }
  std::u32string text = source_.decode(topic_.title);
  if (at.context < 0) return text;
  if (!text.empty()) text += U" ";
  return text + U"#" + number(at.context);
}

void TViewer::drawStatus(TFrame& frame) const {
  std::vector<TFrameCell>& out = frame.rows.back();
  for (TFrameCell& cell : out) cell.style = TStyle::status;
  if (mode_ == TMode::search || mode_ == TMode::goTo) {
    std::u32string prompt = mode_ == TMode::goTo
                                ? U"Go to topic: "
                                : (searchForward_ ? U"/" : U"\\");
    prompt += typed_;
    // The end of what is typed stays in sight.
    const auto room = static_cast<std::size_t>(std::max(width_ - 1, 0));
    if (prompt.size() > room) prompt.erase(0, prompt.size() - room);
    put(out, 0, prompt, TStyle::status);
    // What Tab found is said after the prompt, the cursor staying there.
    if (!message_.empty())
      put(out, static_cast<int>(prompt.size()) + 2, message_, TStyle::status);
    const int cursor = std::min(static_cast<int>(prompt.size()), width_ - 1);
    // The cursor is shown by giving its cell the text style amid the status style.
    out[static_cast<std::size_t>(cursor)].style = TStyle::text;
    return;
  }
  // A message goes first, so that a narrow screen still shows it.
  std::u32string about;
  if (!message_.empty()) about = message_ + U"  ";
  // handle clears message_ at each key but leaves notice_ alone, so the notice stays beside the
  // topic.
  if (!notice_.empty()) about += notice_ + U"  ";
  std::u32string position;
  if (mode_ == TMode::index) {
    about += number(indexCursor_ + 1) + U"/" +
             number(static_cast<long long>(shown_.size()));
    if (!typed_.empty()) about += U"  " + typed_;
    put(out, 0,
        statusLine({about,
                    {},
                    message_.empty() ? indexHints : U"",
                    keptIndexHints,
                    keptIndexHints},
                   width_),
        TStyle::status);
    return;
  }
  about += statusTopic();
  const int rows = rowCount();
  if (rows > 0) {
    // The last page may be short: top 76, a page of 24 and 90 rows would give 100, so the count is
    // held to 90.
    const int last = std::min(top_ + page(), rows);
    position = U"lines " + number(top_ + 1) + U"-" + number(last) + U"/" +
               number(rows);
  } else {
    position = U"empty";
  }
  // A message matters more than the position.
  if (!message_.empty()) position.clear();
  // While a message is shown, the long hints are passed empty to leave it the room; the kept and
  // narrow ones are still passed.
  put(out, 0,
      statusLine({about, position, message_.empty() ? keyHints : U"", keptHints,
                  narrowHints},
                 width_),
      TStyle::status);
}
