/*
 * Drives the viewer key by key and checks what it draws, with no terminal or help file involved.
 * An in-memory source supplies a few small topics, helpers turn characters into inputs and frames
 * into plain strings, and the tests compare selection, scroll position, cell styles and status
 * text. Steps inside a test build on one another, since the viewer carries its history, last
 * search and selection from key to key. The viewer holds a reference to its source, so the source
 * has to outlive it; the fixture owns one for that reason. The closing tests cover the layer
 * below, where topic lines become screen rows, whole or block by block.
 */
#include "viewer/interactive_viewer.h"

#include <gtest/gtest.h>

#include <map>
#include <utility>

namespace {

// Topics given as display lines, the same at every width; bytes are shown
// as the characters of the same number.
class TFakeSource : public TViewSource {
 public:
  // The map's key order doubles as the file order that the record functions walk, which works only
  // while offset and context are equal.
  std::map<int, TViewTopic> topics;  // by context; offset = context

  // The width is ignored, so row numbers in the tests hold for any window size. An unknown context
  // yields a placeholder marked missing instead of failing.
  TViewTopic layout(const TTopicAddress& address, int) override {
    const auto found = topics.find(address.context);
    if (found != topics.end()) return found->second;
    TViewTopic missing;
    // The offset of -1 says the placeholder has no position in the file; nextRecord and
    // previousRecord test for it.
    missing.address = {address.context, -1, true};
    missing.lines = {"", " No help available in this context."};
    return missing;
  }
  // Needs at least one topic in the map, because begin() of an empty map must not be dereferenced.
  TTopicAddress firstTopic() override { return topics.begin()->second.address; }
  // Rules no topic out, so a search has to look into the text of the topics themselves.
  bool mayHold(const TTopicAddress&, std::u32string_view) override {
    return true;
  }
  // Finds the first topic strictly after the given offset: from 2 it gives 3, and from 3 nothing.
  // A negative offset, as a missing topic has, starts at the first topic.
  std::optional<TTopicAddress> nextRecord(const TTopicAddress& at) override {
    const auto next = at.offset < 0
                          ? topics.begin()
                          : topics.upper_bound(static_cast<int>(at.offset));
    if (next == topics.end()) return {};
    return next->second.address;
  }
  std::optional<TTopicAddress> previousRecord(
      const TTopicAddress& at) override {
    // lower_bound lands on the topic itself, so the step back below gives the one before it: from
    // 2 it finds 2 and returns 1. A negative offset starts from the end and so gives the last
    // topic.
    auto next = at.offset < 0 ? topics.end()
                              : topics.lower_bound(static_cast<int>(at.offset));
    // Has to come before the decrement, since stepping back from begin() is undefined; it also
    // covers an empty map.
    if (next == topics.begin()) return {};
    return (--next)->second.address;
  }
  // The list is out of order and mixes cases so that sorting shows in the index. The name "7"
  // looks like a number but belongs to context 3, which lets a test tell names from numbers; its
  // empty title covers an entry without one.
  std::vector<TTopicName> names() override {
    return {{"Zeta", 2, "Second topic"}, {"alpha", 1, "alpha"}, {"7", 3, ""}};
  }
  // Compares exactly, case included: "zeta" finds nothing here although "Zeta" exists.
  std::optional<int> contextOf(std::string_view name) override {
    for (const TTopicName& entry : names()) {
      if (entry.name == name) return entry.context;
    }
    return {};
  }
  // A context without a name, such as 4 or 9, gives an empty string.
  std::string nameOf(int context) override {
    for (const TTopicName& entry : names()) {
      if (entry.context == context) return entry.name;
    }
    return {};
  }
  std::u32string decode(std::string_view bytes, bool inReference) override {
    std::u32string text;
    for (char byte : bytes) {
      // Inside a reference the byte FF stands for a blank. The cast keeps bytes from 80 up in the
      // range 128 to 255; where char is signed they would otherwise turn into huge character
      // values.
      text.push_back(inReference && byte == '\xFF'
                         ? U' '
                         : static_cast<unsigned char>(byte));
    }
    return text;
  }

  // A reference given as its line, first byte, length and target.
  struct TLink {
    // Line and column count from 0, and the span is a length in bytes. A target is a context, or
    // -1 for a reference that leads nowhere.
    int line, column, span, target;
  };
  // Builds a topic from its lines and references. Adding a context again replaces its lines but
  // appends to its spans and targets, so each context should be added once per source.
  void add(int context, std::vector<std::string> lines,
           const std::vector<TLink>& links) {
    TViewTopic& topic = topics[context];
    topic.address = {context, context, false};
    topic.title = context == 2 ? "Second topic" : nameOf(context);
    // Must run before the lines are moved from, as their count is read here. It gives every line a
    // span list, even those without references.
    topic.spans.resize(lines.size());
    topic.lines = std::move(lines);
    for (const TLink& link : links) {
      // The number of targets before the push is the index this reference gets, so the span has to
      // be stored before its target. The end is exclusive: column 4 with length 5 gives 4 to 9.
      topic.spans[static_cast<std::size_t>(link.line)].push_back(
          {static_cast<int>(topic.targets.size()), link.column,
           link.column + link.span});
      topic.targets.push_back(link.target);
    }
  }
};

TInput key(TKey k) {
  return {k};
}
TInput typed(char32_t ch) {
  return {TKey::character, ch};
}

// Sends one key per character and no Enter, so a test can look at an open prompt or filter before
// confirming it.
void type(TViewer& viewer, std::u32string_view text) {
  for (char32_t ch : text) viewer.handle(typed(ch));
}

// Turns a row into a string for comparison. The second cell of a wide character is skipped, and
// each character is cut to one byte, so the result is meant for ASCII text, where string index and
// cell column agree.
std::string rowOf(const TFrame& frame, int row) {
  std::string text;
  for (const TFrameCell& cell : frame.rows[static_cast<std::size_t>(row)]) {
    if (cell.ch != 0) text += static_cast<char>(cell.ch);
  }
  return text;
}

// The status line is the frame's last row, whatever the height.
std::string statusOf(const TViewer& viewer) {
  const TFrame frame = viewer.frame();
  return rowOf(frame, frame.height - 1);
}

// Topic 1 has 30 lines with references on lines 2, 20 and 28 (counted from
// 0); topic 2 is short; topic 3 holds the word "needle" twice.
class ViewerTest : public ::testing::Test {
 protected:
  ViewerTest() {
    std::vector<std::string> lines(30, "text");
    lines[2] = "see alpha here";
    lines[20] = "zeta";
    lines[28] = "gone and lost";
    // The three targets cover the three outcomes of following a reference: 2 exists, 9 is a
    // context without a topic, and -1 names none. The columns fit the texts above, for example
    // "lost" at byte 9 for 4 bytes.
    source.add(1, lines, {{2, 4, 5, 2}, {20, 0, 4, 9}, {28, 9, 4, -1}});
    source.add(2, {"second topic"}, {});
    source.add(3, {"a needle", "and a Needle"}, {});
  }
  TFakeSource source;
};

TEST_F(ViewerTest, TabCyclesWithWrapAndKeepsTheSelectionOnScreen) {
  TViewer viewer(source, {1, 1, false}, 40, 10);  // 9 text rows
  // Opening a topic selects the first reference on screen, here the one on row 2.
  EXPECT_EQ(viewer.selectedLink(), 0);
  viewer.handle(key(TKey::tab));
  EXPECT_EQ(viewer.selectedLink(), 1);
  EXPECT_EQ(viewer.topRow(), 12);  // row 20 is the last one on screen
  viewer.handle(key(TKey::tab));
  EXPECT_EQ(viewer.selectedLink(), 2);
  viewer.handle(key(TKey::tab));
  EXPECT_EQ(viewer.selectedLink(), 0);
  // Going up, the view moves just far enough to make row 2 the first one shown.
  EXPECT_EQ(viewer.topRow(), 2);
  viewer.handle(key(TKey::backTab));
  EXPECT_EQ(viewer.selectedLink(), 2);
  // Going down, the view moves just far enough to make the row the last of nine: 28 - 8 = 20.
  EXPECT_EQ(viewer.topRow(), 20);
  // Scrolling the selection away selects the first reference shown.
  viewer.handle(key(TKey::home));
  EXPECT_EQ(viewer.selectedLink(), 0);
}

TEST_F(ViewerTest, FollowAndBackRestoreThePlace) {
  TViewer viewer(source, {1, 1, false}, 80, 10);
  viewer.handle(key(TKey::tab));
  viewer.handle(key(TKey::enter));
  // Following a reference to an unknown context opens the placeholder topic, which is why going
  // back is needed to return.
  EXPECT_TRUE(viewer.topic().address.missing);
  EXPECT_NE(statusOf(viewer).find("No help: context 9 has no topic"),
            std::string::npos);
  viewer.handle(key(TKey::backspace));
  EXPECT_EQ(viewer.topic().address.context, 1);
  // The history keeps the scroll position and selection along with the address, so the reader
  // returns to the same row and reference.
  EXPECT_EQ(viewer.topRow(), 12);
  EXPECT_EQ(viewer.selectedLink(), 1);
  viewer.handle(key(TKey::tab));
  viewer.handle(key(TKey::enter));
  EXPECT_NE(statusOf(viewer).find("the reference names no topic"),
            std::string::npos);
  viewer.handle(key(TKey::back));
  viewer.handle(key(TKey::back));
  EXPECT_NE(statusOf(viewer).find("This is the first topic."),
            std::string::npos);
}

TEST_F(ViewerTest, MouseFollowsTheReferenceClicked) {
  TViewer viewer(source, {1, 1, false}, 60, 10);
  viewer.handle({TKey::mouse, 0, 2, 3});  // the blank before the reference
  EXPECT_EQ(viewer.topic().address.context, 1);
  viewer.handle({TKey::mouse, 0, 2, 4});
  EXPECT_EQ(viewer.topic().address.context, 2);
  // rfind with position 0 can match only at the start of the string, so a result of 0 means the
  // line begins with this text. The same idiom is used in the tests below.
  EXPECT_EQ(statusOf(viewer).rfind(" Second topic #2  lines 1-1/1", 0), 0u);
}

TEST_F(ViewerTest, SearchGoesOnThroughTheFollowingTopicsAndComesRound) {
  TViewer viewer(source, {2, 2, false}, 40, 10);
  viewer.handle(typed(U'/'));
  type(viewer, U"needle");
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(viewer.topic().address.context, 3);
  TFrame frame = viewer.frame();
  // Cells 2 and 7 are the first and last letters of "needle" in "a needle", so both ends of the
  // marked range are checked.
  EXPECT_EQ(frame.rows[0][2].style, TStyle::match);
  EXPECT_EQ(frame.rows[0][7].style, TStyle::match);
  viewer.handle(typed(U'n'));
  frame = viewer.frame();
  // A pattern without capitals ignores case, so "Needle" at cell 6 of the second row matches too.
  EXPECT_EQ(frame.rows[1][6].style, TStyle::match);
  viewer.handle(typed(U'n'));  // round through topics 1 and 2, back to 3
  frame = viewer.frame();
  EXPECT_EQ(viewer.topic().address.context, 3);
  EXPECT_EQ(frame.rows[0][2].style, TStyle::match);
  viewer.handle(typed(U'/'));
  type(viewer, U"nowhere");
  viewer.handle(key(TKey::enter));
  EXPECT_NE(statusOf(viewer).find("Not found: nowhere"), std::string::npos);
}

TEST_F(ViewerTest, GoToTakesANameBeforeANumber) {
  TViewer viewer(source, {1, 1, false}, 40, 10);
  viewer.handle(typed(U'g'));
  type(viewer, U"7");  // the name "7" is context 3
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(viewer.topic().address.context, 3);
  viewer.handle(typed(U'g'));
  // No entry is named "2", so the text is read as a context number.
  type(viewer, U"2");
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(viewer.topic().address.context, 2);
  viewer.handle(typed(U'g'));
  type(viewer, U"44");
  viewer.handle(key(TKey::enter));
  // Unlike a followed reference, an unknown number typed here opens no placeholder: topic 2 stays
  // and only the message appears.
  EXPECT_EQ(viewer.topic().address.context, 2);
  EXPECT_NE(statusOf(viewer).find("Context 44 has no topic."),
            std::string::npos);
}

TEST_F(ViewerTest, IndexListsNamesSortedAndOpensTheChosenOne) {
  TViewer viewer(source, {1, 1, false}, 40, 10);
  viewer.handle(typed(U'i'));
  const TFrame frame = viewer.frame();
  // The name column is as wide as the longest name listed, "alpha" with 5 cells, so "7" is padded
  // to line up the numbers. Row 0 is not part of the list.
  EXPECT_EQ(rowOf(frame, 1).rfind("  7      3 ", 0), 0u);
  EXPECT_EQ(rowOf(frame, 2).rfind("  alpha  1 ", 0), 0u);
  EXPECT_EQ(frame.rows[2][0].style, TStyle::chosen);  // the topic shown
  EXPECT_EQ(rowOf(frame, 3).rfind("  Zeta   2 ", 0), 0u);
  // Sorting and filtering both ignore case: "z" leaves just Zeta, so Enter opens context 2.
  viewer.handle(typed(U'z'));
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(viewer.topic().address.context, 2);
}

TEST_F(ViewerTest, ResizeKeepsTheSelectedReferenceOnScreen) {
  TViewer viewer(source, {1, 1, false}, 40, 10);
  viewer.handle(key(TKey::tab));
  // The new window has 5 rows and 30 columns, which leaves 4 text rows. Row 20 would fall below
  // them at the old top of 12, so the view moves to 20 - 3 = 17.
  viewer.handle({TKey::resize, 0, 5, 30});
  EXPECT_EQ(viewer.selectedLink(), 1);
  EXPECT_EQ(viewer.topRow(), 17);
  EXPECT_EQ(viewer.frame().width, 30);
}

TEST_F(ViewerTest, LeavingGivesTheExitStatus) {
  struct {
    TInput input;
    int status;
  } const cases[] = {
      {typed(U'q'), 0},
      {key(TKey::escape), 0},
      {key(TKey::interrupt), 130},
  };
  for (const auto& c : cases) {
    // Each case needs a fresh viewer, since a viewer that has been left stays left.
    TViewer viewer(source, {1, 1, false}, 40, 10);
    EXPECT_FALSE(viewer.handle(c.input));
    EXPECT_EQ(viewer.exitStatus(), c.status);
  }
  // Esc in a prompt only closes the prompt.
  TViewer viewer(source, {1, 1, false}, 40, 10);
  viewer.handle(typed(U'/'));
  EXPECT_TRUE(viewer.handle(key(TKey::escape)));
  EXPECT_FALSE(viewer.handle(key(TKey::escape)));
}

TEST_F(ViewerTest, NextAndPreviousTopicsGoInFileOrder) {
  TViewer viewer(source, {2, 2, false}, 60, 10);
  viewer.handle(typed(U']'));
  EXPECT_EQ(viewer.topic().address.context, 3);
  viewer.handle(key(TKey::nextTopic));
  // At the end of the file the step is refused and the topic stays, with a message in place of a
  // move.
  EXPECT_EQ(viewer.topic().address.context, 3);
  EXPECT_NE(statusOf(viewer).find("This is the last topic of the file."),
            std::string::npos);
  viewer.handle(key(TKey::previousTopic));
  viewer.handle(typed(U'['));
  EXPECT_EQ(viewer.topic().address.context, 1);
  viewer.handle(typed(U'['));
  EXPECT_NE(statusOf(viewer).find("This is the first topic of the file."),
            std::string::npos);
  viewer.handle(key(TKey::backspace));  // each step is in the history
  EXPECT_EQ(viewer.topic().address.context, 2);
  // Without a topic named Contents, t opens the first one.
  viewer.handle(typed(U't'));
  EXPECT_EQ(viewer.topic().address.context, 1);
}

// Matches of topic 3 as (row, first cell) of the one shown.
std::pair<int, int> shownMatch(const TViewer& viewer) {
  const TFrame frame = viewer.frame();
  for (int r = 0; r + 1 < frame.height; ++r) {
    for (int c = 0; c < frame.width; ++c) {
      if (frame.rows[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]
              .style == TStyle::match)
        return {r, c};
    }
  }
  return {-1, -1};
}

TEST_F(ViewerTest, SearchBackwardRegularExpressionsCaseAndHistory) {
  TViewer viewer(source, {2, 2, false}, 60, 10);
  // A capital makes the case count: only "Needle" matches.
  viewer.handle(typed(U'/'));
  type(viewer, U"Nee+dle");
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(viewer.topic().address.context, 3);
  // "Nee+dle" also shows that the pattern is a regular expression, as the text holds no plus sign.
  // Topic 3's first line, in lower case, is passed over.
  EXPECT_EQ(shownMatch(viewer), std::make_pair(1, 6));
  // Backward, without a capital: the lower-case one before it.
  viewer.handle(typed(U'\\'));
  type(viewer, U"needle");
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(shownMatch(viewer), std::make_pair(0, 2));
  viewer.handle(typed(U'N'));  // again, the other way: forward
  EXPECT_EQ(shownMatch(viewer), std::make_pair(1, 6));
  viewer.handle(typed(U'N'));  // forward past the last one comes round
  EXPECT_NE(statusOf(viewer).find("Search wrapped to the start of the file."),
            std::string::npos);
  EXPECT_EQ(viewer.topic().address.context, 3);
  EXPECT_EQ(shownMatch(viewer), std::make_pair(0, 2));
  // Up recalls the patterns, the latest first.
  viewer.handle(typed(U'/'));
  // The patterns so far are "Nee+dle" and then "needle", so the second Up reaches the older one.
  // Searching forward from row 0 with it finds the capital again on row 1.
  viewer.handle(key(TKey::up));
  viewer.handle(key(TKey::up));
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(shownMatch(viewer), std::make_pair(1, 6));
  viewer.handle(typed(U'/'));
  type(viewer, U"(unclosed");
  viewer.handle(key(TKey::enter));
  // A pattern that does not compile is reported in the status line rather than thrown out of
  // handle.
  EXPECT_NE(statusOf(viewer).find("Not a regular expression: (unclosed"),
            std::string::npos);
}

TEST_F(ViewerTest, TabCompletesNamesAndTitles) {
  TViewer viewer(source, {1, 1, false}, 60, 10);
  viewer.handle(typed(U'g'));
  type(viewer, U"ze");
  viewer.handle(key(TKey::tab));
  EXPECT_NE(statusOf(viewer).find("Zeta"), std::string::npos);
  // Four backspaces empty the prompt, because completion replaced the typed "ze" with the four
  // letters of "Zeta".
  viewer.handle(key(TKey::backspace));
  viewer.handle(key(TKey::backspace));
  viewer.handle(key(TKey::backspace));
  viewer.handle(key(TKey::backspace));
  type(viewer, U"s");
  viewer.handle(key(TKey::tab));
  viewer.handle(key(TKey::enter));  // a title leads to its topic too
  EXPECT_EQ(viewer.topic().address.context, 2);
  viewer.handle(typed(U'g'));
  type(viewer, U"q");
  viewer.handle(key(TKey::tab));
  EXPECT_NE(statusOf(viewer).find("No name or title begins with q."),
            std::string::npos)
      << statusOf(viewer);
}

TEST_F(ViewerTest, TheIndexFilterMatchesNamesAndTitles) {
  TViewer viewer(source, {1, 1, false}, 60, 10);
  viewer.handle(typed(U'i'));
  EXPECT_EQ(rowOf(viewer.frame(), 3).rfind("  Zeta   2  Second topic", 0), 0u);
  type(viewer, U"cond");
  const TFrame frame = viewer.frame();
  // The name column shrinks with the filtered list: "Zeta" is now the longest name, so one blank
  // fewer stands before the number. The match comes from the title, "Second topic".
  EXPECT_EQ(rowOf(frame, 1).rfind("  Zeta  2  Second topic", 0), 0u);
  EXPECT_EQ(rowOf(frame, 2).find_first_not_of(' '), std::string::npos);
  viewer.handle(typed(U'x'));  // nothing holds "condx": the filter stays
  EXPECT_NE(statusOf(viewer).find("1/1  cond"), std::string::npos);
  viewer.handle(key(TKey::enter));
  EXPECT_EQ(viewer.topic().address.context, 2);
}

TEST_F(ViewerTest, WideLinesScrollSidewaysWithMarksAtTheCut) {
  // Has to be added before the viewer is made, or opening context 4 would show the placeholder.
  // The long line is 33 cells wide.
  source.add(4, {std::string(30, 'x') + "END", "short"}, {});
  TViewer viewer(source, {4, 4, false}, 20, 10);
  TFrame frame = viewer.frame();
  EXPECT_EQ(frame.rows[0][19].ch, U'>');
  EXPECT_EQ(frame.rows[0][0].ch, U'x');
  viewer.handle(key(TKey::right));
  viewer.handle(typed(U'>'));
  frame = viewer.frame();
  // The limit is the widest line less the window width, 33 - 20 = 13.
  EXPECT_EQ(viewer.leftColumn(), 13);  // no further than the widest line
  EXPECT_EQ(frame.rows[0][0].ch, U'<');
  // Cell 16 shows column 13 + 16 = 29, the last x, so the text ends exactly at the window's right
  // edge.
  EXPECT_EQ(rowOf(frame, 0).substr(16, 4), "xEND");
  EXPECT_EQ(frame.rows[1][0].ch, U'<') << "a line shifted out of sight";
  viewer.handle(typed(U'<'));
  viewer.handle(key(TKey::left));
  EXPECT_EQ(viewer.leftColumn(), 0);
}

TEST_F(ViewerTest, StatusLineKeepsTheKeyHintsAtEveryWidth) {
  // Widths 39 and 40 sit on either side of the point where the long key hints replace the short
  // ones; 20 is the narrowest window that is drawn.
  struct {
    int width;
    const char* ends;  // how the status line ends
  } const cases[] = {{20, " ? q"},
                     {39, " ? q"},
                     {40, " ?:keys q:quit"},
                     {120, " ?:keys q:quit"}};
  for (const auto& c : cases) {
    TViewer viewer(source, {2, 2, false}, c.width, 10);
    const std::string status = statusOf(viewer);
    EXPECT_TRUE(status.ends_with(c.ends)) << c.width << ": " << status;
    EXPECT_EQ(status.size(), static_cast<std::size_t>(c.width));
    // The title is cut before a hint: it begins the line at any width.
    EXPECT_EQ(status.rfind(" Second", 0), 0u) << status;
  }
  // One column below the minimum gives the notice, and growing the window to 20 brings the topic
  // back without reopening it.
  TViewer narrow(source, {2, 2, false}, 19, 10);
  EXPECT_EQ(rowOf(narrow.frame(), 0).rfind("Window too small", 0), 0u);
  narrow.handle({TKey::resize, 0, 10, 20});
  EXPECT_EQ(rowOf(narrow.frame(), 0).rfind("second topic", 0), 0u);
}

TEST(ScreenRows, LineFeedsTabsAndReferenceBlanks) {
  TFakeSource source;
  TViewTopic topic;
  topic.lines = {"ab\ncd", "x\ty\x01",
                 "see a\xFF"
                 "b",
                 "tail"};
  // The second reference covers b, the line feed and c.
  topic.spans = {{{1, 1, 4}}, {}, {{0, 4, 7}}, {}};
  topic.targets = {1, 2};
  const std::vector<TRow> rows = screenRows(topic, source);
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rowText(rows[0]), U"ab");
  EXPECT_EQ(rowText(rows[1]), U"cd");
  EXPECT_EQ(rows[1].line, 0);
  EXPECT_EQ(rows[0].cells[1].link, 1);
  EXPECT_EQ(rows[1].cells[0].link, 1);
  EXPECT_EQ(rows[1].cells[1].link, -1);
  // The tab fills up to column 8, so seven blanks follow the x. The control character comes out as
  // the replacement character instead of reaching the screen.
  EXPECT_EQ(rowText(rows[2]), U"x       y\uFFFD");
  EXPECT_EQ(rowText(rows[3]), U"see a b");
  EXPECT_EQ(rows[3].cells[3].link, -1);
  EXPECT_EQ(rows[3].cells[4].link, 0);
  EXPECT_EQ(rows[3].cells[6].link, 0);
}

// A topic given in blocks of lines, as a large topic comes paragraph by
// paragraph.
class TFakeBlocks : public TViewBlocks {
 public:
  // The blocks are handed out by value and unchecked, so a block number has to lie from 0 to
  // blockCount() - 1.
  explicit TFakeBlocks(std::vector<TViewLines> blocks)
      : blocks_(std::move(blocks)) {}
  int blockCount() const override { return static_cast<int>(blocks_.size()); }
  TViewLines lines(int block) const override {
    return blocks_[static_cast<std::size_t>(block)];
  }

 private:
  std::vector<TViewLines> blocks_;
};

// Blocks (an empty one among them) with line feeds in lines and a
// reference cut by a block's end: the rows made block by block, wherever
// one starts asking, are those of the whole topic, and each reference's
// first row is the first that shows it.
TEST(TopicRows, BlockByBlockAsWhole) {
  TFakeSource source;
  // The members are lines, start positions and spans. Each position is the previous one plus that
  // line's bytes, line feeds included: 0, 5, 8, 11, 13. Reference 1 covers "ef " and goes on over
  // "gh" in a later block, with the empty block between them.
  const std::vector<TViewLines> blocks = {
      {{"ab\ncd", "ef "}, {0, 5}, {{{0, 1, 4}}, {{1, 0, 3}}}},
      {},
      {{"gh\n", "\x01\t"}, {8, 11}, {{{1, 0, 2}}, {{2, 1, 2}}}},
      {{"last"}, {13}, {{}}}};
  TViewTopic whole;
  TViewTopic split;
  for (const TViewLines& block : blocks) {
    whole.lines.insert(whole.lines.end(), block.lines.begin(),
                       block.lines.end());
    whole.positions.insert(whole.positions.end(), block.positions.begin(),
                           block.positions.end());
    whole.spans.insert(whole.spans.end(), block.spans.begin(),
                       block.spans.end());
  }
  whole.targets = split.targets = {1, 2, 3};
  split.blocks = std::make_shared<TFakeBlocks>(blocks);
  const std::vector<TRow> expected = screenRows(whole, source);
  const TTopicRows rows(split, source);
  ASSERT_EQ(rows.count(), static_cast<int>(expected.size()));
  // The order jumps back and forth so that rows are asked for in blocks both before and after
  // those already used.
  for (const int r : {4, 0, 6, 2, 5, 1, 3}) {
    EXPECT_EQ(rowText(rows.row(r)),
              rowText(expected[static_cast<std::size_t>(r)]))
        << r;
    EXPECT_EQ(rows.row(r).position,
              expected[static_cast<std::size_t>(r)].position);
    for (std::size_t c = 0;
         c < expected[static_cast<std::size_t>(r)].cells.size(); ++c)
      EXPECT_EQ(rows.row(r).cells[c].link,
                expected[static_cast<std::size_t>(r)].cells[c].link);
  }
  // Reference 0 also shows on row 1 and reference 1 on row 3, but the first row counts. The line
  // feed after "gh" makes an empty row 4, which puts reference 2 on row 5.
  EXPECT_EQ(rows.linkRows(), (std::vector<int>{0, 2, 5}));
  // Position 9 is the h of "gh", whose line starts at 8, so row 3 holds it. Positions outside the
  // topic are clamped to the last or first row.
  EXPECT_EQ(rows.rowAt(9), 3);
  EXPECT_EQ(rows.rowAt(100), 6);
  EXPECT_EQ(rows.rowAt(-1), 0);
}

// A match may run from the end of one block into the next, and one that
// begins before the column a search starts at is not found again.
TEST(TopicRows, SearchRunsAcrossBlocks) {
  TFakeSource source;
  TViewTopic& topic = source.topics[4];
  topic.address = {4, 4, false};
  // The topic's own lines stay empty and its text comes from the blocks alone. The first line has
  // 17 bytes, so the second block starts at 17 and the third at 23.
  topic.blocks = std::make_shared<TFakeBlocks>(
      std::vector<TViewLines>{{{"a needle and the "}, {0}, {}},
                              {{"needle"}, {17}, {}},
                              {{"x"}, {23}, {}}});
  TViewer viewer(source, {4, 4, false}, 40, 10);
  viewer.handle(typed(U'/'));
  type(viewer, U"the needle");
  viewer.handle(key(TKey::enter));
  TFrame frame = viewer.frame();
  // The match starts at "the", in cell 13, and ends in the next block's line.
  EXPECT_EQ(frame.rows[0][13].style, TStyle::match);
  EXPECT_EQ(frame.rows[0][12].style, TStyle::text);
  viewer.handle(typed(U'/'));
  type(viewer, U"needle");
  viewer.handle(key(TKey::enter));  // on from the match: the next block's
  // The search goes on from cell 13 of row 0, so the "needle" at cell 2 lies behind it and the one
  // on row 1 comes first.
  EXPECT_EQ(viewer.frame().rows[1][0].style, TStyle::match);
  viewer.handle(typed(U'n'));  // round to the first again
  frame = viewer.frame();
  EXPECT_EQ(frame.rows[0][2].style, TStyle::match);
  // Once the search has come round, the row 1 occurrence is still on screen and is marked as
  // another match.
  EXPECT_EQ(frame.rows[1][0].style, TStyle::otherMatch);
}

}  // namespace
