/*
 * Builds a small topic from each row of a table, lays it out and compares the lines displayLines
 * returns with the expected ones, byte 0xFF included.
 */
#include "helpfile/display_lines.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct DisplayCase {
  const char* what;
  std::vector<std::string> fixedParagraphs;
  // Starts count through all paragraphs as one text, newlines included: in "x\xFF\n" followed by
  // "a\xFFb", start 3 with span 3 covers the newline, the a and the second 0xFF, so the first 0xFF
  // stays.
  std::vector<THelpLink> links;  // target, start from 1, span
  std::vector<std::string> shown;
};

// Byte 0xFF is a blank only where a reference covers it, on every line the
// reference reaches; elsewhere it is text.
const DisplayCase displayCases[] = {
    {"inside and outside a reference",
     {"see the\xFFtopic now \xFF"},
     {{3, 5, 9}},
     {"see the topic now \xFF"}},
    {"a reference over a line end",
     {"ab\xFF\ncd\xFF"
      "ef\xFF"},
     {{3, 2, 6}},
     {"ab ", "cd ef\xFF"}},
    {"a reference in the second paragraph",
     {"x\xFF\n",
      "a\xFF"
      "b"},
     {{3, 3, 3}},
     {"x\xFF", "a b"}},
    {"a reference inside another, over a line end",
     {"\xFF\xFF\xFF\n\xFF\xFF\xFF"},
     {{3, 2, 6}, {3, 3, 1}},
     {"\xFF  ", "   "}},
    {"an empty reference and one outside the text",
     {"\xFF\xFF"},
     {{3, 1, 0}, {3, 40, 2}},
     {"\xFF\xFF"}},
};

TEST(DisplayLines, ShowBoundBlanksOfReferencesAsBlanks) {
  for (const DisplayCase& c : displayCases) {
    THelpTopic topic;
    // False makes the paragraph fixed, not wrapped; as the texts are far shorter than the width of
    // 80, only their newlines end lines.
    for (const std::string& text : c.fixedParagraphs)
      topic.appendParagraph(std::make_unique<THelpParagraph>(text, false));
    for (const THelpLink& link : c.links) topic.appendLink(link);
    EXPECT_EQ(displayLines(THelpLayout(topic, 80)), c.shown) << c.what;
  }
}

}  // namespace
