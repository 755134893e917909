/*
 * Checks the PCRE2 matcher against std::wregex, which serves as the reference. One test runs a
 * table of patterns over every prefix of several texts and compares matchEndsAfter with the match
 * ends that std::wsregex_iterator yields. The other expects of() to return null for patterns it
 * must refuse.
 */
#include "viewer/quick_regex.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>
#include <vector>

namespace {

// Keeps failure messages ASCII: U+00E9 comes out as <233>, while control characters pass
// unchanged.
std::string narrow(std::u32string_view text) {
  std::string out;
  for (const char32_t ch : text) {
    out += ch < 0x80 ? std::string(1, static_cast<char>(ch))
                     : "<" + std::to_string(static_cast<unsigned>(ch)) + ">";
  }
  return out;
}

// Where the non-empty matches that std::wsregex_iterator finds end.
std::vector<std::size_t> standardEnds(std::u32string_view pattern,
                                      std::u32string_view text) {
  // Each char32_t becomes one wchar_t, so positions in the wide copy are also positions in the
  // original text.
  const std::wregex regex(std::wstring(pattern.begin(), pattern.end()));
  const std::wstring subject(text.begin(), text.end());
  std::vector<std::size_t> ends;
  for (auto it = std::wsregex_iterator(subject.begin(), subject.end(), regex);
       it != std::wsregex_iterator(); ++it) {
    // matchEndsAfter does not count empty matches, so they are dropped here: "a|b|" in "abc"
    // leaves the ends 1 and 2.
    if (it->length() > 0)
      ends.push_back(static_cast<std::size_t>(it->position() + it->length()));
  }
  return ends;
}

// Every pattern the quick form takes must find what std::regex finds, at
// every limit: a topic it wrongly passes over would lose a match.
TEST(QuickRegex, AnswersAsTheStandardLibraryDoes) {
  const std::u32string patterns[] = {
      U"needle",    U"ne+dle",        U"[a-z]+ing\\b",
      U"a.c",       U"^wor",          U"ord$",
      U"\\bx",      U"\\Bor",         U"(zq|xq)",
      U"a|b|",      U"(a)(b)\\2",     U"\\d{2,3}",
      U"x{2}",      U"o{1,}r",        U"[^a-z ]",
      U"[]a]",      U"[^]",           U"[a-]",
      U"[-a]",      U"[--/]",         U"[[:alpha:]]+",
      U"[[:w:]]",   U"[\\d\\s]",      U"[\\b]",
      U"\\w+",      U"\\W",           U"\\s\\S",
      U"\\D",       U"\\x41|\\u00e9", U"\\cA",
      U"\\A\\z",    U"\\.\\*",        U"(?:ab)+",
      U"(?=or)o",   U"(?!w)o",        U"a+?",
      U"o+*",       U"o*?r",          U"(o|r){2}",
      U"\\t|\\n",   U"[\\]\\-]",      U"\\0",
      U"e.",        U"\u00e9\\w",     U"[\u00e0-\u00ff]",
      U"\\b\u00e9", U"a{0}b",         U"[.]",
      U"(?=a)\\w",  U"(?=b)(a?b)",
      U"(",  // not reached: std::regex refuses it first
  };
  const std::u32string texts[] = {
      U"word worded sword\nor order",
      U"needle neeedle nedle x-axis xx",
      U"abc a\nc a\u2028c a\rc a\u2029c a\u0085c",
      U"12 345 6789 a1b22c",
      U"caf\u00e9 \u00e9t\u00e9 \u00c9t\u00e9 na\u00efve \u00a0x",
      U"ab]b-a[a]] aba abb zqxq AB\tA\x01 \x0b\b",
      U"",
      U"o",
      U"oooor",
  };
  for (const std::u32string& pattern : patterns) {
    try {
      // Built only for its exception, since of() expects a pattern that std::wregex accepts.
      const std::wregex check(std::wstring(pattern.begin(), pattern.end()));
    } catch (const std::regex_error&) {
      continue;
    }
    const auto quick = TQuickRegex::of(pattern);
    // Fatal, because the pointer is dereferenced below.
    ASSERT_NE(quick, nullptr) << narrow(pattern);
    // Every beginning of each text, so that each match is the last one
    // once.
    for (const std::u32string& whole : texts) {
      for (std::size_t length = 0; length <= whole.size(); ++length) {
        const std::u32string text = whole.substr(0, length);
        const std::vector<std::size_t> ends = standardEnds(pattern, text);
        // 0 asks for any non-empty match at all, the half for one that reaches past the middle.
        // "a.c" in "abc a\n" ends at 3, so the answer is true after 0 but false after 3.
        for (const std::size_t after : {std::size_t{0}, length / 2}) {
          // Matches come left to right, so the last end is the largest and decides alone.
          const bool expected = !ends.empty() && ends.back() > after;
          EXPECT_EQ(quick->matchEndsAfter(text, after), expected)
              << narrow(pattern) << " in " << narrow(text) << " after "
              << after;
        }
      }
    }
  }
}

// What the engines would read differently is left to std::regex.
TEST(QuickRegex, LeavesOutWhatWouldMeanSomethingElse) {
  // "a**" is refused because the first star already lets the term match nothing; "o+*" above
  // passes since a plus does not. "\\1*" fails likewise, as a back-reference counts as possibly
  // empty.
  for (const std::u32string pattern :
       {U"[[.a.]]", U"[[=a=]]", U"(a|)*", U"(a*)+b", U"\\1*", U"a**",
        U"(a)+\\1", U"x(?=\\by)", U"x(?=^y)", U"a(?!b*)", U"(?=(?!b?)a)",
        U"a(?=b|)"}) {
    EXPECT_EQ(TQuickRegex::of(pattern), nullptr) << narrow(pattern);
  }
}

}  // namespace
