#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "helpfile/help_topic.h"

namespace {

struct Para {
  std::string text;
  bool wrap;
};

// A topic of the given paragraphs, laid out at the width.
std::unique_ptr<THelpTopic> makeTopic(const std::vector<Para>& paras,
                                      int width) {
  auto topic = std::make_unique<THelpTopic>();
  for (const Para& p : paras) {
    topic->appendParagraph(std::make_unique<THelpParagraph>(p.text, p.wrap));
  }
  topic->setLineWidth(width);
  return topic;
}

std::vector<std::string> allLines(THelpTopic& topic) {
  std::vector<std::string> lines;
  const int total = topic.lineTotal();
  for (int n = 1; n <= total; ++n) lines.push_back(topic.lineAt(n));
  return lines;
}

struct LayoutCase {
  const char* name;
  std::vector<Para> paras;
  int width;
  std::vector<std::string> lines;
};

class LayoutTest : public testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, CutsTheTextIntoTheseLines) {
  const LayoutCase& c = GetParam();
  auto topic = makeTopic(c.paras, c.width);
  EXPECT_EQ(topic->lineTotal(), static_cast<int>(c.lines.size()));
  EXPECT_EQ(allLines(*topic), c.lines);
}

const std::string a300(300, 'a');

INSTANTIATE_TEST_SUITE_P(
    Cases, LayoutTest,
    testing::Values(
        // Breaks keep their blank; the newline is not shown.
        LayoutCase{"Width10",
                   {{"aaaa bbbb cccc\n", true}},
                   10,
                   {"aaaa bbbb ", "cccc"}},
        // A word wider than the line takes a line of its own with its blank.
        LayoutCase{"WideWord", {{"abcdefgh ij", true}}, 4, {"abcdefgh ", "ij"}},
        // The position past the text is not white space.
        LayoutCase{"PastTheEnd", {{"aaa bbb", true}}, 7, {"aaa ", "bbb"}},
        // Width 0: one word (or lone blank) per line, with its white space.
        LayoutCase{"Width0", {{"ab  cd\n", true}}, 0, {"ab ", " ", "cd"}},
        LayoutCase{"NegativeWidthIsZero", {{"ab cd", true}}, -5, {"ab ", "cd"}},
        // Wrapping never crosses a newline.
        LayoutCase{
            "NewlineInWrapped", {{"ab\ncd ef", true}}, 20, {"ab", "cd ef"}},
        // Fixed paragraphs are cut in pieces of 256.
        LayoutCase{"Fixed300",
                   {{a300, false}},
                   10,
                   {std::string(256, 'a'), std::string(44, 'a')}},
        // A newline right after 256 characters goes with them.
        LayoutCase{"Fixed256Newline",
                   {{std::string(256, 'b') + "\nc", false}},
                   10,
                   {std::string(256, 'b'), "c"}},
        LayoutCase{"Fixed257Newline",
                   {{std::string(257, 'b') + "\n", false}},
                   10,
                   {std::string(256, 'b'), "b"}},
        LayoutCase{"EmptyLine", {{"abc\n\ndef", false}}, 2, {"abc", "", "def"}},
        // A wrapped word wider than 256 stays whole.
        LayoutCase{
            "WrappedWordOver256", {{a300 + " x", true}}, 10, {a300 + " ", "x"}},
        LayoutCase{"EmptyParagraphHasNoLines",
                   {{"", true}, {"\n", false}, {"x", true}},
                   5,
                   {"", "x"}}),
    [](const testing::TestParamInfo<LayoutCase>& param) {
      return std::string(param.param.name);
    });

TEST(LineAt, SkipsAnEmptyFirstParagraph) {
  auto topic = makeTopic({{"", true}, {"first second", true}}, 7);
  EXPECT_EQ(topic->lineAt(1), "first ");
}

TEST(LineAt, OutOfRangeGivesEmptyAndKeepsWorking) {
  auto topic = makeTopic({{"aaaa bbbb cccc\n", true}}, 5);
  EXPECT_EQ(topic->lineAt(0), "");
  EXPECT_EQ(topic->lineAt(-3), "");
  EXPECT_EQ(topic->lineAt(4), "");
  EXPECT_EQ(topic->lineAt(2), "bbbb ");
  EXPECT_EQ(topic->lineAt(9), "");
  EXPECT_EQ(topic->lineAt(3), "cccc");
  EXPECT_EQ(topic->lineAt(1), "aaaa ");
}

TEST(LineAt, SequencesAgreeWithAFreshTopic) {
  const std::vector<Para> paras = {{"one two three four five six\n", true},
                                   {" fixed line\n second\n", false},
                                   {"seven eight nine ten", true}};
  const std::vector<std::vector<int>> sequences = {
      {5, 6}, {1, 2, 3, 4, 5, 6, 7, 8, 9}, {9, 3, 4}, {2, 2, 8, 1}, {7, 6}};
  for (const auto& sequence : sequences) {
    auto topic = makeTopic(paras, 8);
    for (int n : sequence) {
      auto fresh = makeTopic(paras, 8);
      EXPECT_EQ(topic->lineAt(n), fresh->lineAt(n)) << "line " << n;
    }
  }
}

TEST(LineAt, WalksDownwardFromTheCache) {
  auto topic = makeTopic({{"aa bb\n", true}, {"cc dd", true}}, 3);
  EXPECT_EQ(topic->lineAt(2), "bb");
  EXPECT_EQ(topic->cacheLine, 2);
  EXPECT_EQ(topic->cacheOffset, 6);
  EXPECT_EQ(topic->cachePara, topic->firstPara);
  EXPECT_EQ(topic->lineAt(3), "cc ");
  EXPECT_EQ(topic->cachePara, topic->firstPara->nextPara);
  EXPECT_EQ(topic->cacheOffset, 3);
  // Past the end: the cache keeps the last line returned.
  EXPECT_EQ(topic->lineAt(7), "");
  EXPECT_EQ(topic->cacheLine, 3);
}

// Builds a topic with one link at each start position.
std::unique_ptr<THelpTopic> topicWithLinks(const std::vector<Para>& paras,
                                           int width,
                                           const std::vector<int>& starts) {
  auto topic = makeTopic(paras, width);
  for (int start : starts) {
    topic->appendLink({7, static_cast<std::int16_t>(start), 3});
  }
  return topic;
}

TEST(LocateLink, FindsLineAndColumn) {
  struct Case {
    int start;
    int column;
    int line;
  };
  const Case cases[] = {
      {1, 0, 1},   // the first character of the topic
      {6, 5, 1},   // inside the first line
      {11, 0, 2},  // first character of the second line
      {15, 4, 2},  // the newline ending the first paragraph
      {16, 0, 3},  // the second paragraph starts a line
      {18, 2, 3},  // the last character of the text
  };
  std::vector<int> starts;
  for (const Case& c : cases) starts.push_back(c.start);
  auto topic =
      topicWithLinks({{"aaaa bbbb cccc\n", true}, {"xyz", false}}, 10, starts);
  for (int i = 0; i < topic->linkTotal(); ++i) {
    const THelpLinkPlace place = topic->locateLink(i);
    EXPECT_EQ(place.column, cases[i].column) << "start " << cases[i].start;
    EXPECT_EQ(place.line, cases[i].line) << "start " << cases[i].start;
    EXPECT_EQ(place.span, 3);
    EXPECT_EQ(place.target, 7);
  }
}

TEST(LocateLink, EmptyParagraphsHoldNoLines) {
  auto topic =
      topicWithLinks({{"ab\n", false}, {"", true}, {"cd", true}}, 10, {5});
  const THelpLinkPlace place = topic->locateLink(0);
  EXPECT_EQ(place.line, 2);
  EXPECT_EQ(place.column, 1);
  EXPECT_EQ(topic->lineAt(2), "cd");
}

TEST(LocateLink, OutsideTheTextHasNoPlace) {
  auto topic = topicWithLinks({{"abc", true}}, 10, {0, -4, 4, 32767});
  for (int i = 0; i < 4; ++i) {
    const THelpLinkPlace place = topic->locateLink(i);
    EXPECT_EQ(place.line, 0);
    EXPECT_EQ(place.column, 0);
    EXPECT_EQ(place.target, 7);
    EXPECT_EQ(place.span, 3);
  }
  for (int index : {-1, 4, 1000}) {
    const THelpLinkPlace place = topic->locateLink(index);
    EXPECT_EQ(place.line, 0);
    EXPECT_EQ(place.span, 0);
    EXPECT_EQ(place.target, -1);
  }
  EXPECT_EQ(THelpTopic().locateLink(0).line, 0);
}

TEST(NextLine, OffsetOutsideTheTextGivesNothing) {
  THelpTopic topic;
  const THelpParagraph para("abc", true);
  for (int start : {-1, 3, 99}) {
    int offset = start;
    EXPECT_EQ(topic.nextLine(para, offset), "");
    EXPECT_EQ(offset, start);
  }
}

}  // namespace
