/*
 * Checks textTitle() on topics built in memory, then THelpTitles on a help file written to a
 * temporary directory. The text cases come from a table of paragraphs, links and expected titles,
 * and the length limit is tried with characters and with bytes as the unit. The last test writes
 * records and an index, reads them back through THelpReader and compares each title together with
 * the rule that gave it.
 */
#include "helpfile/topic_titles.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

struct TextTitleCase {
  const char* what;
  std::vector<testkit::Para> paras;
  std::vector<THelpLink> links;  // target, start from 1, span
  const char* title;             // null: the text gives none
};

// In {3, 5, 9} the link to 3 starts at the fifth byte, the t of "the", and covers nine bytes up to
// the end of "guide", the 0xFF among them. In the menu case the links cover bytes 1 to 13 and 16
// to 20, which leaves just blanks outside them.
const TextTitleCase textTitleCases[] = {
    {"a wrapped first line",
     {{"The koru guide ", true}, {"\nText ", true}},
     {},
     "The koru guide"},
    {"line feeds before it",
     {{"\n\nOpening files\n", false}},
     {},
     "Opening files"},
    {"only one trailing blank goes", {{"Keys  ", true}}, {}, "Keys "},
    {"a reference inside, its bound blank a blank",
     {{"See the\xFFguide ", true}},
     {{3, 5, 9}},
     "See the guide"},
    {"a byte 0xFF outside references stays",
     {{"a\xFF"
       "b",
       false}},
     {},
     "a\xFF"
     "b"},
    {"references and blanks alone",
     {{"Contents\xFFpage  Index ", true}},
     {{3, 1, 13}, {4, 16, 5}},
     nullptr},
    {"two lines", {{"Two\nlines", false}}, {}, nullptr},
    {"line feeds alone", {{"\n\n", false}}, {}, nullptr},
    {"an empty first paragraph", {{"", false}, {"Later ", true}}, {}, nullptr},
    {"no paragraph", {}, {}, nullptr},
};

TEST(TextTitle, TakesTheFirstParagraphWhenItIsOneShortLine) {
  for (const TextTitleCase& c : textTitleCases) {
    THelpTopic topic;
    for (const testkit::Para& para : c.paras)
      topic.appendParagraph(
          std::make_unique<THelpParagraph>(para.text, para.wrap));
    for (const THelpLink& link : c.links) topic.appendLink(link);
    const std::optional<std::string> title = textTitle(topic);
    // The message is evaluated only when the check fails, that is when there is a title, so *title
    // does not read an empty optional.
    if (c.title == nullptr) {
      EXPECT_FALSE(title) << c.what << ": " << *title;
    } else {
      EXPECT_EQ(title.value_or("(none)"), c.title) << c.what;
    }
  }
}

// Eighty characters are a title, eighty-one are not; characters, not bytes.
TEST(TextTitle, CountsCharactersUpToEighty) {
  // textTitle() removes the one blank added here, so the limit applies to the text as passed in.
  const auto titleOf = [](const std::string& text,
                          const TCharacterCount& count = utf8CharacterCount) {
    THelpTopic topic;
    topic.appendParagraph(std::make_unique<THelpParagraph>(text + " ", true));
    return textTitle(topic, count);
  };
  EXPECT_TRUE(titleOf(std::string(80, 'a')));
  EXPECT_FALSE(titleOf(std::string(81, 'a')));
  std::string accented;
  // Each of these characters takes two bytes, so the text is 80 characters but 160 bytes: a title
  // when counted as UTF-8, none when each byte counts.
  for (int i = 0; i < 80; ++i) accented += "\xC3\xA9";
  EXPECT_TRUE(titleOf(accented));
  // In a single-byte code page each byte is a character.
  const TCharacterCount bytes = [](std::string_view text) {
    return text.size();
  };
  EXPECT_FALSE(titleOf(accented, bytes));
  // Seven bytes make four characters: one of one byte, one of two, one of three, and a lead byte
  // with nothing after it.
  EXPECT_EQ(utf8CharacterCount("a\xC3\xA9\xE2\x82\xAC\xC3"), 4u);
  EXPECT_EQ(utf8CharacterCount("\x80\x80"), 2u);
}

// Records: 0 titled by its text, 1 with two contexts whose lowest named one
// gives the name, 2 with a context but no name, 3 reached by no context.
TEST(HelpTitles, FallBackToTheFirstNameThenTheNumberThenTheOffset) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("t.hlp");
  // The second and fourth texts hold a line feed inside, and the link from 1 with span 3 covers
  // all of "{x}", so these three give no title of their own.
  const std::vector<std::string> records = {
      testkit::topicRecord({{"Opening files ", true}}),
      testkit::topicRecord({{"Two\nlines\n", false}}),
      testkit::topicRecord({{"{x}", false}}, {{5, 1, 3}}),
      testkit::topicRecord({{"a\nb", false}}),
  };
  // Each pair is a context and the position of its record in the list. Context 4 is given before 2
  // for the same record, so the expected order 2, 4 does not come from the order of the pairs.
  testkit::writeFile(
      path, testkit::helpFile(records, {{1, 0}, {4, 1}, {2, 1}, {6, 2}}));
  // Context 2 has two names and the first in the file must win. The title is expected without the
  // hc in front.
  const TSymbolFile symbols("t.h",
                            "const hcOpen = 1, hcLater = 4, hcFirst = 2, "
                            "hcSecond = 2;");
  THelpReader reader(path);
  const THelpTitles titles(reader, &symbols);
  // The offsets depend on how the file is laid out, so they are collected while reading instead of
  // being written down as numbers.
  std::vector<std::int32_t> offsets;
  std::vector<std::string> shown;
  std::vector<TTitleSource> sources;
  reader.forEachRecord([&](const THelpRecord& record) {
    offsets.push_back(record.offset);
    const THelpTitle title = titles.of(*record.topic, record.offset);
    shown.push_back(title.text);
    sources.push_back(title.source);
  });
  EXPECT_EQ(shown, (std::vector<std::string>{
                       "Opening files", "First", "Topic 6",
                       "Topic at " + std::to_string(offsets[3])}));
  EXPECT_EQ(sources, (std::vector<TTitleSource>{
                         TTitleSource::text, TTitleSource::name,
                         TTitleSource::context, TTitleSource::offset}));
  // Both calls give a span over the same stored array, so the begin of one and the end of the
  // other form a valid range.
  EXPECT_EQ(std::vector<int>(titles.contextsAt(offsets[1]).begin(),
                             titles.contextsAt(offsets[1]).end()),
            (std::vector<int>{2, 4}));
  // With no symbol file the names are skipped and the lowest of contexts 2 and 4 gives the title.
  EXPECT_EQ(THelpTitles(reader, nullptr).withoutText(offsets[1]).text,
            "Topic 2");
}

}  // namespace
