#include "viewer/view_search.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// What every match must hold lets a search pass over a topic without it;
// a run it cannot be sure of would lose matches, so none is better.
TEST(SearchPattern, RequiredTextIsWhatEveryMatchHolds) {
  const struct {
    std::u32string pattern;
    std::u32string required;
  } cases[] = {
      {U"Unicorn", U"unicorn"},    {U"no+where", U"where"},
      {U"topic[0-9]+x", U"topic"}, {U"colou?r", U"colo"},
      {U"ab{2,30}", U"a"},         {U"(needle)s", U"s"},
      {U"a|needle", U""},          {U"\\bword\\b", U"word"},
      {U"x[ab|c]yz", U"yz"},
  };
  for (const auto& c : cases) {
    const TSearchPattern pattern(c.pattern);
    EXPECT_EQ(pattern.required(), c.required)
        << std::string(c.pattern.begin(), c.pattern.end());
  }
  EXPECT_TRUE(TSearchPattern(U"plain text").literal());
  EXPECT_FALSE(TSearchPattern(U"a.b").literal());
  EXPECT_THROW(TSearchPattern(U"(open"), std::regex_error);
}

TEST(SearchPattern, CaseCountsOnlyWithACapital) {
  const auto count = [](std::u32string_view pattern, std::u32string_view text) {
    return TSearchPattern(pattern).matches(text).size();
  };
  EXPECT_EQ(count(U"needle", U"Needle NEEDLE needle"), 3u);
  EXPECT_EQ(count(U"Needle", U"Needle NEEDLE needle"), 1u);
  EXPECT_EQ(count(U"n.n", U"one NINE nine"), 2u);
  EXPECT_EQ(count(U"\\bNine\\b", U"Nines Nine"), 1u);
}

// Paragraphs given as display lines; bytes are the characters of the same
// number.
class TBlocks : public TViewBlocks {
 public:
  explicit TBlocks(std::vector<std::vector<std::string>> blocks)
      : blocks_(std::move(blocks)) {}
  int blockCount() const override { return static_cast<int>(blocks_.size()); }
  TViewLines lines(int block) const override {
    TViewLines lines;
    lines.lines = blocks_[static_cast<std::size_t>(block)];
    return lines;
  }

 private:
  std::vector<std::vector<std::string>> blocks_;
};

class TBytesSource : public TViewSource {
 public:
  TViewTopic layout(const TTopicAddress&, int) override { return {}; }
  TTopicAddress firstTopic() override { return {}; }
  bool mayHold(const TTopicAddress&, std::u32string_view) override {
    return true;
  }
  std::optional<TTopicAddress> nextRecord(const TTopicAddress&) override {
    return {};
  }
  std::optional<TTopicAddress> previousRecord(const TTopicAddress&) override {
    return {};
  }
  std::vector<TTopicName> names() override { return {}; }
  std::optional<int> contextOf(std::string_view) override { return {}; }
  std::string nameOf(int) override { return {}; }
  std::u32string decode(std::string_view bytes, bool) override {
    return {bytes.begin(), bytes.end()};
  }
};

// The quick look at a topic, and the search through its rows, find what
// std::regex finds in the text the rows show: across wrapped rows and cut
// lines, tabs, the row carried from one paragraph into the next (whose own
// matches are not new), and case.
TEST(SearchPattern, TheQuickLookAgreesWithTheRows) {
  TViewTopic topic;
  topic.blocks =
      std::make_shared<TBlocks>(std::vector<std::vector<std::string>>{
          {"wrapped line one ", "continues here"},
          {},
          {"fixed\tline", "cut\nin two \x01"},
          {"Last"}});
  TBytesSource source;
  const struct {
    std::u32string pattern;
    bool found;
  } cases[] = {
      {U"one continues", true}, {U"here\\nfixed", true},
      {U"^continues", false},   {U"^wrapped", true},
      {U"fixed {3}line", true}, {U"fixed\\tline", false},
      {U"cut\\nin", true},      {U"\\ufffd", true},
      {U"two.$", false},        {U"here$", true},
      {U"last", true},          {U"Last", true},
      {U"LAST", false},         {U"e\\s+f", true},
      {U"(zq|xq)", false},
  };
  for (const auto& c : cases) {
    const TSearchPattern pattern(c.pattern);
    const std::string shown(c.pattern.begin(), c.pattern.end());
    EXPECT_EQ(mayFind(topic, source, pattern), c.found) << shown;
    EXPECT_EQ(!findAll(TTopicRows(topic, source), pattern).empty(), c.found)
        << shown;
  }
  // Without a quick form, only the rows can tell.
  const TSearchPattern slow(U"(ab)+\\1");
  EXPECT_TRUE(mayFind(topic, source, slow));
  EXPECT_TRUE(findAll(TTopicRows(topic, source), slow).empty());
}

}  // namespace
