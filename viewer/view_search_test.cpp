#include "viewer/view_search.h"

#include <gtest/gtest.h>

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

}  // namespace
