#include "helpfile/reference_rule.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t none = std::string::npos;

TEST(ReferenceRule, TakesReferencesOutOfALine) {
  const struct Case {
    std::string line;
    std::string text;
    std::vector<TScannedReference> references;
    std::size_t unterminated = none;
  } cases[] = {
      {"abc {Foo} def", "abc Foo def", {{4, 3, "Foo"}}},
      {"see {the topic:Target} now",
       "see the\xfftopic now",
       {{4, 9, "Target"}}},
      {"x {a b c} y {d:e f}",
       "x a\xff"
       "b\xff"
       "c y d",
       {{2, 5, "a b c"}, {10, 1, "e f"}}},
      {"{a}{b}", "ab", {{0, 1, "a"}, {1, 1, "b"}}},
      {"{see: Target}", "see", {{0, 3, " Target"}}},
      {"a}b{c}", "a}bc", {{3, 1, "c"}}},
      {"{a:b:c}", "a", {{0, 1, "b:c"}}},
      {"a{}b", "ab", {{1, 0, ""}}},
      // The character after a literal brace is passed over.
      {"{{x}", "{x}", {}},
      {"{{{x}", "{{x}", {}},
      // A text that ends in "{" opens a reference with its last character.
      {"{a{}b}", "ab", {{0, 2, "a{"}, {1, 1, "b"}}},
      // The search steps back before an empty reference.
      {"{{{{}}}", "", {{2, 0, ""}, {1, 0, ""}, {0, 0, ""}}},
      {"open { brace", "open { brace", {}, 5},
      {"{a{}", "a{", {{0, 2, "a{"}}, 1},
  };
  for (const Case& c : cases) {
    const TScannedLine scanned = scanLine(c.line);
    EXPECT_EQ(scanned.text, c.text) << c.line;
    EXPECT_EQ(scanned.references, c.references) << c.line;
    EXPECT_EQ(scanned.unterminated, c.unterminated) << c.line;
  }
}

}  // namespace
