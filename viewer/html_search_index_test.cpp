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

// The text goes out page by page, without the lines that hold no word new
// to the page, the words once at the end, each with the pages it is on
// once, escaped as JSON.
TEST(HtmlSearchIndex, WritesTextThenWords) {
  std::string file;
  THtmlSearchIndex index([&](std::string_view piece) { file += piece; });
  index.addPage("A.html", "First \"one\"",
                {"Two words", "two </script>", "words, two", "More"});
  index.addPage("B.html", "B", {"words"});
  index.finish();
  EXPECT_EQ(file,
            "koruSearch.text(0, [\"Two words\",\"two </script>\",\"More\"]);\n"
            "koruSearch.text(1, [\"words\"]);\n"
            "koruSearch.pages([[\"A.html\",\"First \\\"one\\\"\"],"
            "[\"B.html\",\"B\"]]);\n"
            "koruSearch.words({\"more\":[0],\"script\":[0],\"two\":[0],"
            "\"words\":[0,1]});\n"
            "koruSearch.done();\n");
}

}  // namespace
