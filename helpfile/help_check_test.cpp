#include "helpfile/help_check.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "helpfile/help_reader.h"
#include "helpfile/help_store.h"
#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

// Two topics with wrapped and fixed text and links, stored by the model.
std::string writeRichFile(const std::string& path) {
  {
    THelpStore store(
        new TObjFileStream(path.c_str(), omOut | omBinary, defaultProtection));
    THelpTopic first;
    first.appendParagraph(
        std::make_unique<THelpParagraph>("aaaa bbbb cccc\n", true));
    first.appendParagraph(std::make_unique<THelpParagraph>(" fixed\n", false));
    first.appendLink({2, 11, 4});
    first.appendLink({0, 17, 5});
    store.noteContext(0);
    store.storeTopic(&first);
    THelpTopic second;
    second.appendParagraph(std::make_unique<THelpParagraph>("back ", true));
    second.appendLink({0, 1, 4});
    store.noteContext(2);
    store.storeTopic(&second);
  }
  return readFile(path);
}

// koru's scan steps back one position after an empty link and can take up
// a brace there as the start of another one ("{{{{}}}" gives empty links at
// 3, 2 and 1 of an empty text; "{a{{}}}" a link "a{{" whose two braces
// empty links take up), leaving links past the text: not damage. An empty
// link covers nothing, wherever it lies.
TEST(HelpCheck, LinksLeftPastTheTextByStepsBackAreNoDamage) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("steps.hlp");
  {
    THelpStore store(
        new TObjFileStream(path.c_str(), omOut | omBinary, defaultProtection));
    THelpTopic braces;
    braces.appendParagraph(std::make_unique<THelpParagraph>(" ", true));
    for (const int at : {3, 2, 1})
      braces.appendLink({0, static_cast<std::int16_t>(at), 0});
    store.noteContext(0);
    store.storeTopic(&braces);
    THelpTopic text;
    text.appendParagraph(std::make_unique<THelpParagraph>("a ", true));
    text.appendLink({0, 1, 3});
    text.appendLink({0, 3, 0});
    text.appendLink({0, 2, 0});
    store.noteContext(1);
    store.storeTopic(&text);
    // "{{{{}{{{}}}}": an empty link at 3, then steps back from 4 to 1.
    THelpTopic before;
    before.appendParagraph(std::make_unique<THelpParagraph>(" ", true));
    for (const int at : {3, 4, 3, 2, 1})
      before.appendLink({0, static_cast<std::int16_t>(at), 0});
    store.noteContext(2);
    store.storeTopic(&before);
  }
  EXPECT_EQ(checkHelpFile(path, nullptr).errorCount(), 0);
}

// Everything a viewer does with a file: any damage must come out as a
// THelpError, never as the end of the process or another exception.
void readLikeAViewer(const std::string& path) {
  try {
    THelpReader reader(path);
    reader.forEachRecord([](THelpRecord& record) {
      for (int width : {0, 40}) THelpLayout layout(*record.topic, width);
    });
    for (int context : reader.contexts()) {
      auto topic = reader.fetchTopic(context);
      THelpLayout layout(*topic, 20);
    }
  } catch (const THelpError& e) {
    EXPECT_EQ(std::string(e.what()).rfind(path + ": ", 0), 0u) << e.what();
  }
}

TEST(HelpCheck, AGoodFileHasNoFindings) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("good.hlp");
  const std::string bytes = writeRichFile(path);
  const THelpCheckReport report = checkHelpFile(path, nullptr);
  EXPECT_TRUE(report.findings.empty());
  EXPECT_EQ(report.summary(), path + ": 2 topics, 2 contexts, 3 links, " +
                                  std::to_string(bytes.size()) + " bytes");
}

// Cut at every length, and each byte changed: the check and the reading
// end with findings or errors, and leave nothing allocated behind (the
// sanitized suite runs this under LeakSanitizer).
TEST(HelpCheck, EveryDamagedVariantEndsInFindings) {
  testkit::ScopedTempDir dir;
  const std::string good = writeRichFile(dir.file("good.hlp"));
  const std::string path = dir.file("damaged.hlp");
  auto examine = [&](const std::string& bytes, const std::string& what) {
    writeFile(path, bytes);
    const THelpCheckReport report = checkHelpFile(path, nullptr);
    for (const TCheckFinding& finding : report.findings) {
      EXPECT_LE(finding.offset, static_cast<std::int64_t>(bytes.size()))
          << what;
    }
    if (bytes.size() < good.size()) {
      EXPECT_GT(report.errorCount(), 0) << what;
    }
    readLikeAViewer(path);
  };
  for (std::size_t length = 0; length < good.size(); ++length) {
    examine(good.substr(0, length), "cut at " + std::to_string(length));
  }
  for (std::size_t at = 0; at < good.size(); ++at) {
    for (int value : {0x00, 0xFF, good[at] ^ 0x01, good[at] ^ 0x80}) {
      std::string bytes = good;
      bytes[at] = static_cast<char>(value);
      examine(bytes, "byte " + std::to_string(at) + " = " +
                         std::to_string(value & 0xFF));
    }
  }
}

// What each kind of damage is reported as, with its offset.
TEST(HelpCheck, NamesEachDamageAndWhereItIs) {
  testkit::ScopedTempDir dir;
  const std::string good = writeRichFile(dir.file("good.hlp"));
  const std::size_t index = static_cast<unsigned char>(good[8]);
  const std::size_t second = good.find("\x02[\x0ATHelpTopic", 12 + 1);
  ASSERT_NE(second, std::string::npos);
  const struct {
    const char* name;
    std::size_t at;
    std::string bytes;  // written at `at`
    std::string finding;
  } cases[] = {
      {"signature", 0, "MUPX",
       "offset 0: error: not a help file (no signature)"},
      {"length field", 4, "\x10",
       "offset 4: error: length field says 16 bytes "
       "follow it, the file holds " +
           std::to_string(good.size() - 8)},
      {"paragraph count", 25, "\xF0",
       "offset 27: error: topic record at 12: its paragraph count runs past "
       "the data"},
      {"class name", 16, "X",
       "offset 25: error: topic record at 12: the class "
       "name is not a help class"},
      {"index entry", index + 15, std::string("\x0D\0\0\0", 4),
       "offset " + std::to_string(index + 15) +
           ": error: index entry of "
           "context 0 points at offset 13, where no topic record begins"},
      {"link beyond the text", second - 5 - 1 + 2, "\x30",
       "offset " + std::to_string(second - 6) +
           ": error: link 1 of the topic "
           "at 12 covers bytes 48 to 52 of a text of 22"},
      {"wrong class of the index", index + 3, "THelpTopic",
       "offset " + std::to_string(index + 13) + ": error: index record at " +
           std::to_string(index) + ": a record of the wrong class"},
  };
  const std::string path = dir.file("damaged.hlp");
  for (const auto& c : cases) {
    std::string bytes = good;
    bytes.replace(c.at, c.bytes.size(), c.bytes);
    writeFile(path, bytes);
    const THelpCheckReport report = checkHelpFile(path, nullptr);
    ASSERT_FALSE(report.findings.empty()) << c.name;
    EXPECT_EQ(report.message(report.findings.front()), path + ": " + c.finding)
        << c.name;
  }
}

// Findings come in the report's order however they are found: errors of
// the walk, the index, then the targets of every link (those of records
// read past damage last), then topics no entry reaches; the listener gets
// them one by one in that order and the counts agree.
TEST(HelpCheck, FindingsKeepTheirOrderWhenHandedOnOneByOne) {
  using testkit::topicRecord;
  std::string damaged = topicRecord({{"damaged ", true}});
  damaged.replace(damaged.find("THelpTopic"), 1, "X");
  const std::string bytes = testkit::helpFile(
      {topicRecord({{"first topic ", true}}, {{9, 1, 5}}),
       topicRecord({{"nobody reaches me ", true}}, {{-1, 1, 6}}), damaged,
       topicRecord({{"past the damage ", true}}, {{-1, 1, 4}})},
      {{0, 0}, {2, 2}, {3, 3}});
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("order.hlp");
  writeFile(path, bytes);
  std::vector<std::string> heard;
  THelpCheckReport report =
      checkHelpFile(path, nullptr, [&](const TCheckFinding& finding) {
        heard.push_back(report.message(finding));
      });
  using testing::HasSubstr;
  EXPECT_THAT(heard,
              testing::ElementsAre(
                  HasSubstr("error: topic record at "),
                  HasSubstr("link 0 of the topic at 12 leads to context 9"),
                  HasSubstr("link 0 of the topic at 51 leads to a name"),
                  HasSubstr("link 0 of the topic at 126 leads to a name"),
                  HasSubstr("no index entry reaches the topic at 51 "
                            "(\"nobody reaches me \")")));
  EXPECT_TRUE(report.findings.empty());
  EXPECT_EQ(report.errorCount(), 1);
  EXPECT_EQ(report.warningCount(), 4);
  const THelpCheckReport kept = checkHelpFile(path, nullptr);
  ASSERT_EQ(kept.findings.size(), heard.size());
  for (std::size_t i = 0; i < heard.size(); ++i)
    EXPECT_EQ(kept.message(kept.findings[i]), heard[i]);
  EXPECT_EQ(kept.summary(), report.summary());
  // Errors alone: the passes that only warn are left out, but the count of
  // topics no index entry reaches stays.
  std::vector<std::string> errors;
  const THelpCheckReport errorsOnly = checkHelpFile(
      path, nullptr,
      [&](const TCheckFinding& finding) {
        errors.push_back(report.message(finding));
      },
      TCheckScope::errorsOnly);
  EXPECT_THAT(errors,
              testing::ElementsAre(HasSubstr("error: topic record at ")));
  EXPECT_EQ(report.unreached, 1);
  EXPECT_EQ(errorsOnly.unreached, 1);
}

}  // namespace
