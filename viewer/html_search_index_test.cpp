#include "viewer/html_search_index.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlSearchIndex, WordsAreRunsOfLettersAndDigits) {
  const struct {
    const char* line;
    std::vector<std::string> words;
  } cases[] = {
      {"See the Guide, twice.", {"see", "the", "guide", "twice"}},
      {"  F1 and/or x-2 ", {"f1", "and", "or", "x", "2"}},
      {"Gr\xC3\xBC\xC3\x9F"
       "e caf\xC3\xA9",
       {"gr\xC3\xBC\xC3\x9F"
        "e",
        "caf\xC3\xA9"}},
      {"", {}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(THtmlSearchIndex::words(c.line), c.words) << c.line;
}

// Numbers stay with their words as the table grows.
TEST(HtmlWordTable, NumbersWordsInTheOrderAdded) {
  THtmlWordTable table;
  for (int i = 0; i < 1000; ++i) {
    const auto [number, added] = table.insert("w" + std::to_string(i));
    EXPECT_EQ(number, static_cast<std::uint32_t>(i));
    EXPECT_TRUE(added);
  }
  for (int i = 999; i >= 0; --i) {
    const auto [number, added] = table.insert("w" + std::to_string(i));
    EXPECT_EQ(number, static_cast<std::uint32_t>(i));
    EXPECT_FALSE(added);
  }
  EXPECT_EQ(table[7], "w7");
  EXPECT_EQ(table.insert("").first, 1000U);
  table.clear();
  EXPECT_EQ(table.insert("w5"), std::make_pair(0U, true));
}

// A call for each page: its text around the first place of each word, the
// words new to the site, the numbers of all its words; escaped as JSON.
TEST(HtmlSearchIndex, WritesAPageAtATime) {
  std::string file;
  THtmlSearchIndex index([&](std::string_view piece) { file += piece; });
  index.addPage("A.html", "First \"one\"",
                {"Two words", "two </script>", "words, two", "More"});
  index.addPage("B.html", "B", {"words"});
  index.finish();
  EXPECT_EQ(file,
            "koruSearch.page(0, \"A.html\", \"First \\\"one\\\"\", "
            "[\"Two words\",\"two </script>\",\"More\"], "
            "[\"two\",\"words\",\"script\",\"more\"], [0,1,2,3]);\n"
            "koruSearch.page(1, \"B.html\", \"B\", [\"words\"], [], [1]);\n"
            "koruSearch.done();\n");
}

// Of a long line only the stretches around each word's first place are
// kept, cut at whole characters and marked where the line goes on.
TEST(HtmlSearchIndex, KeepsOnlyTheTextAroundEachNewWord) {
  const std::string e = "\xC3\xA9";
  const std::string gap(200, ' ');
  std::string file;
  THtmlSearchIndex index([&](std::string_view piece) { file += piece; });
  index.addPage("A.html", "A",
                {"one" + gap + e + "t" + e + gap + "one", "x" + e + e + e + e,
                 "two" + std::string(91, ' ') + "x" + e + e + e + e +
                     std::string(50, ' ')});
  index.finish();
  const std::string more = "\xE2\x80\xA6";
  const std::string expected = "[\"one" + std::string(97, ' ') + more +
                               "\",\"" + more + std::string(60, ' ') + e + "t" +
                               e + std::string(95, ' ') + more + "\",\"x" + e +
                               e + e + e + "\",\"two" + std::string(91, ' ') +
                               "x" + e + e + e + more + "\"]";
  EXPECT_NE(file.find(expected), std::string::npos) << file;
}

}  // namespace
