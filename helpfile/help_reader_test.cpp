/*
 * Checks the help reader and the one-pass layout against files and topics whose right answers are
 * known some other way. The layout tests build topics in memory with topicOf and compare
 * THelpLayout with the topic's own lineAt and locateLink, or with positions worked out by hand.
 * The reader tests write real files through THelpStore, or raw bytes for damaged ones, and then
 * open them with THelpReader. A file written through the store has its index and header only once
 * the store is finished, so writeHelpFile lets the store go out of scope before a reader opens the
 * path.
 */
#include "helpfile/help_reader.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <random>
#include <string>
#include <vector>

#include "helpfile/help_store.h"
#include "testkit/testkit.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

struct Para {
  std::string text;
  bool wrap;
};

// Links keep the order given, which matters: linkPositions works out a link's true position from
// the link before it.
std::unique_ptr<THelpTopic> topicOf(const std::vector<Para>& paras,
                                    const std::vector<THelpLink>& links = {}) {
  auto topic = std::make_unique<THelpTopic>();
  for (const Para& p : paras) {
    topic->appendParagraph(std::make_unique<THelpParagraph>(p.text, p.wrap));
  }
  for (const THelpLink& link : links) topic->appendLink(link);
  return topic;
}

// Writes a help file through the store: each topic with its contexts.
void writeHelpFile(
    const std::string& path,
    const std::vector<std::pair<std::vector<int>, THelpTopic*>>& topics) {
  THelpStore store(
      new TObjFileStream(path.c_str(), omOut | omBinary, defaultProtection));
  for (const auto& [contexts, topic] : topics) {
    // The contexts come before the topic because noteContext records the position where the next
    // topic will start, and storeTopic moves that position on.
    for (int c : contexts) store.noteContext(c);
    store.storeTopic(topic);
  }
}

std::vector<std::string> textsOf(const THelpLayout& layout) {
  std::vector<std::string> texts;
  for (const THelpLine& line : layout.lines()) texts.emplace_back(line.text);
  return texts;
}

// Random topics of short words, blanks, newlines and long runs, with links
// at random starts: the one-pass layout must cut the lines lineAt cuts and
// place each link where locateLink does.
TEST(HelpLayout, AgreesWithTheTopicsOwnLayout) {
  // The fixed seed gives the same topics on every run, so a round number in a failure message can
  // be reproduced.
  std::mt19937 random(12345);
  const char* pieces[] = {"a",    "bb", "word ", " ", "\n",
                          "\n\n", "  ", "xyz\n", "\t"};
  for (int round = 0; round < 300; ++round) {
    std::vector<Para> paras;
    const int count = static_cast<int>(random() % 4);
    int length = 0;
    for (int p = 0; p < count; ++p) {
      std::string text;
      const int parts = static_cast<int>(random() % 40);
      for (int i = 0; i < parts; ++i) text += pieces[random() % 9];
      if (random() % 5 == 0) text += std::string(random() % 300, 'q');
      length += static_cast<int>(text.size());
      paras.push_back({text, random() % 2 == 0});
    }
    std::vector<int> starts;
    // The bound is drawn afresh on every pass, so the loop may stop early and yields at most five
    // starts. A start ranges from 1 to length + 1, the last being one past the text, where a link
    // has no character under it.
    for (int i = 0; i < static_cast<int>(random() % 6); ++i) {
      starts.push_back(
          1 + static_cast<int>(random() % static_cast<unsigned>(length + 1)));
    }
    // Sorted starts keep the links in the first 64 KB, since a start lower than its predecessor
    // can be taken as a round further on. The text stays below 1500 bytes, so the cast to 16 bits
    // loses nothing.
    std::sort(starts.begin(), starts.end());
    std::vector<THelpLink> links;
    for (int s : starts) links.push_back({5, static_cast<std::int16_t>(s), 2});
    auto topic = topicOf(paras, links);
    for (int width : {0, 1, 3, 10, 80, 300}) {
      // The topic keeps the width as state for lineAt, lineTotal and locateLink, while the layout
      // takes it as an argument. Both must get the same width before they are compared.
      topic->setLineWidth(width);
      const THelpLayout layout(*topic, width);
      std::vector<std::string> expected;
      for (int n = 1; n <= topic->lineTotal(); ++n)
        expected.push_back(topic->lineAt(n));
      ASSERT_EQ(textsOf(layout), expected) << "round " << round;
      // Paragraph by paragraph, the cursor gives the same lines.
      std::vector<THelpLine> alone;
      // Counts the bytes of the paragraphs already passed. The cursor sees one paragraph at a time
      // and needs this base to give positions counted through the whole topic, as the layout does.
      std::int64_t base = 0;
      for (const THelpParagraph* p = topic->firstPara; p; p = p->nextPara) {
        THelpLineCursor cursor(*p, base, width);
        for (THelpLine line; cursor.next(line);) alone.push_back(line);
        base += p->textLen;
      }
      ASSERT_EQ(alone.size(), layout.lines().size()) << "round " << round;
      for (std::size_t i = 0; i < alone.size(); ++i) {
        EXPECT_EQ(alone[i].text, layout.lines()[i].text) << "round " << round;
        EXPECT_EQ(alone[i].position, layout.lines()[i].position);
      }
      for (const THelpReference& ref : layout.references()) {
        // References are matched through their index and not their place in the list, so the
        // comparison holds whatever order the layout lists them in.
        const THelpLinkPlace place = topic->locateLink(ref.index);
        EXPECT_EQ(ref.line, place.line) << "round " << round;
        EXPECT_EQ(ref.column, place.column) << "round " << round;
        EXPECT_EQ(ref.target, 5);
        EXPECT_EQ(ref.span, 2);
      }
    }
  }
}

// Stored starts are the low 16 bits of the true positions, taken as signed.
TEST(LinkPositions, UnwrapTheStoredStarts) {
  // The stored starts are compared as unsigned 16-bit values: -30000 stands for 35536. When one is
  // lower than its predecessor 65536 is added, so 10, 0 gives 10, 65536, while an equal start
  // stays in the same round, as in 7, 7, 6 giving 7, 7, 65542. The links have span 1, which keeps
  // the exception for empty links out of these cases.
  struct Case {
    const char* name;
    std::vector<int> stored;
    std::vector<std::int64_t> positions;
  };
  const Case cases[] = {
      {"short topic", {1, 5, 5, 300}, {1, 5, 5, 300}},
      {"past 32767", {32767, -32768, -1}, {32767, 32768, 65535}},
      {"past 65535", {10, 0, 1}, {10, 65536, 65537}},
      {"first link far in", {-30000}, {35536}},
      // A start below the one before is in the next 64 KB.
      {"goes round", {100, 50, 60}, {100, 65586, 65596}},
      {"many rounds", {7, 7, 6}, {7, 7, 65542}},
  };
  for (const Case& c : cases) {
    auto topic = topicOf({});
    for (int s : c.stored)
      topic->appendLink({0, static_cast<std::int16_t>(s), 1});
    EXPECT_EQ(linkPositions(*topic), c.positions) << c.name;
  }
}

// koru's scan resumes at the character before an empty link: the next link
// may begin there.
TEST(LinkPositions, ALinkMayBeginJustBeforeAnEmptyOne) {
  auto topic = topicOf({});
  topic->appendLink({0, 5, 3});  // 5 to 7
  topic->appendLink({0, 8, 0});  // empty, after it
  topic->appendLink({0, 7, 4});  // just before the empty one
  topic->appendLink({0, 6, 1});  // before the one before: a round further
  // Start 7 stays at 7 because the link before it has span 0 and lies just one further on. Start 6
  // is also one back, but follows a link of span 4, so it becomes 65536 + 6 = 65542.
  EXPECT_EQ(linkPositions(*topic), (std::vector<std::int64_t>{5, 8, 7, 65542}));
}

// A topic of 70000 bytes whose links lie past 32767 and past 65535: each is
// placed at its true position.
TEST(HelpLayout, PlacesLinksOfLongTopicsAtTheirTruePositions) {
  std::string line = std::string(69, 'x') + "\n";  // 70 bytes a line
  std::string text;
  for (int i = 0; i < 1000; ++i) text += line;
  std::vector<THelpLink> links;
  const std::int64_t truePositions[] = {71, 40041, 65591, 69931};
  for (std::int64_t p : truePositions) {
    links.push_back({3, static_cast<std::int16_t>(p & 0xFFFF), 4});
  }
  std::vector<Para> paras;
  // A paragraph takes 3500 bytes, exactly 50 lines of 70, so no line is split between paragraphs
  // and the count stays at 1000. The text is fixed and narrower than the width of 80, so the
  // newlines alone end the lines.
  for (std::size_t i = 0; i < 20; ++i)
    paras.push_back({text.substr(i * 3500, 3500), false});
  auto topic = topicOf(paras, links);
  const THelpLayout layout(*topic, 80);
  ASSERT_EQ(layout.lines().size(), 1000u);
  ASSERT_EQ(layout.references().size(), 4u);
  for (std::size_t i = 0; i < 4; ++i) {
    const THelpReference& ref = layout.references()[i];
    EXPECT_EQ(ref.position, truePositions[i]);
    EXPECT_EQ(ref.line, (truePositions[i] - 1) / 70 + 1) << i;
    EXPECT_EQ(ref.column, (truePositions[i] - 1) % 70) << i;
  }
}

// Links that koru writes one position back after an empty one ("{{{{}x}"
// gives an empty link at 3, then "x" at 2; "{{{{}}}" empty ones at 3, 2
// and 1) lie where locateLink puts them, across a line end as well.
TEST(HelpLayout, PlacesLinksThatStepBack) {
  // Starts 4, 7 and 6 each lie one before an empty link, so they stay in the first round. Width 4
  // puts a line end among the links, while at width 80 the eight bytes share one line.
  auto topic = topicOf({{"abc def ", true}},
                       {{1, 5, 0}, {1, 4, 1}, {1, 8, 0}, {1, 7, 0}, {1, 6, 0}});
  for (int width : {4, 80}) {
    topic->setLineWidth(width);
    const THelpLayout layout(*topic, width);
    for (const THelpReference& ref : layout.references()) {
      const THelpLinkPlace place = topic->locateLink(ref.index);
      EXPECT_EQ(ref.line, place.line) << ref.index << " at " << width;
      EXPECT_EQ(ref.column, place.column) << ref.index << " at " << width;
      // Guards the step back over a line start: position 4 measured from a line that begins at 5
      // would give column -1.
      EXPECT_GE(ref.column, 0) << ref.index << " at " << width;
    }
  }
}

TEST(HelpLayout, LinkPastTheTextHasNoLine) {
  auto topic = topicOf({{"abc", true}}, {{1, 3, 1}, {1, 4, 1}});
  const THelpLayout layout(*topic, 10);
  EXPECT_EQ(layout.references()[0].line, 1);
  EXPECT_EQ(layout.references()[0].column, 2);
  EXPECT_EQ(layout.references()[1].line, 0);
}

class HelpReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    first = topicOf({{"First topic ", true}, {" fixed\n", false}}, {{7, 7, 5}});
    second = topicOf({{"Second ", true}});
    writeHelpFile(path, {{{3, 4}, first.get()}, {{7}, second.get()}});
  }

  // The directory must be declared before the path, whose initializer calls it; members are
  // initialized in the order of declaration.
  testkit::ScopedTempDir dir;
  std::string path = dir.file("good.hlp");
  std::unique_ptr<THelpTopic> first, second;
};

TEST_F(HelpReaderTest, ReadsIndexTopicsAndRecords) {
  THelpReader reader(path);
  EXPECT_EQ(reader.fileSize(),
            static_cast<std::int64_t>(readFile(path).size()));
  EXPECT_EQ(reader.header().lengthField, reader.fileSize() - 8);
  EXPECT_EQ(reader.indexEnd(), reader.fileSize());
  EXPECT_EQ(reader.contexts(), (std::vector<int>{3, 4, 7}));
  // Contexts up to 7 still give ten slots, because the index grows in steps of ten. Contexts 0, 5
  // and 9 below therefore hit unused slots, while 10, 65535 and -1 lie outside the index.
  EXPECT_EQ(reader.index().size(), 10u);
  EXPECT_EQ(reader.topicPosition(3), 12);
  EXPECT_EQ(reader.topicPosition(4), 12);

  auto topic = reader.fetchTopic(7);
  EXPECT_EQ(topic->firstPara->text(), "Second ");
  EXPECT_EQ(reader.fetchTopic(3)->linkTotal(), 1);
  // A context without a topic gives the model's own substitute.
  for (int context : {0, 5, 9, 10, 65535, -1}) {
    EXPECT_EQ(reader.fetchTopic(context)->firstPara->text(),
              "\n No help available in this context.")
        << context;
  }

  std::vector<std::int32_t> offsets;
  std::vector<std::int32_t> ends;
  reader.forEachRecord([&](THelpRecord& record) {
    offsets.push_back(record.offset);
    ends.push_back(record.end);
  });
  // The two records must fill the space between the header and the index without a gap: the first
  // starts at 12, the second where the first ends, and the last ends at the index position.
  ASSERT_EQ(offsets.size(), 2u);
  EXPECT_EQ(offsets[0], 12);
  EXPECT_EQ(offsets[1], ends[0]);
  EXPECT_EQ(ends[1], reader.header().indexPosition);
  EXPECT_EQ(offsets[1], reader.topicPosition(7));
  EXPECT_EQ(reader.firstTopic()->firstPara->text(), "First topic ");
  EXPECT_EQ(reader.recordAt(offsets[1]).topic->firstPara->text(), "Second ");
}

TEST_F(HelpReaderTest, OpensAReadOnlyFileAndLeavesItAsItWas) {
  const std::string bytes = readFile(path);
  // Without write permission, a reader that asked for write access could not open the file. The
  // block below ends the reader's life before the bytes are compared, so that a write on closing
  // would show as well.
  ASSERT_EQ(chmod(path.c_str(), 0444), 0);
  {
    THelpReader reader(path);
    reader.fetchTopic(3);
  }
  EXPECT_EQ(readFile(path), bytes);
}

TEST_F(HelpReaderTest, RefusesOffsetsOutsideTheTopics) {
  THelpReader reader(path);
  // 0 and 11 lie in the 12-byte header, the index position is the first offset after the topics,
  // and 1 << 30 is far past the end of this small file.
  for (std::int32_t offset : {0, 11, reader.header().indexPosition, 1 << 30}) {
    try {
      reader.recordAt(offset);
      ADD_FAILURE() << offset;
    } catch (const THelpError& e) {
      EXPECT_EQ(e.offset(), offset);
      EXPECT_EQ(e.file(), path);
    }
  }
}

// The message of the error that opening these bytes throws.
std::string openError(const std::string& bytes) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("x.hlp");
  writeFile(path, bytes);
  try {
    THelpReader reader(path);
  } catch (const THelpError& e) {
    // Cuts off the path at the front of the message, since the temporary directory's name is not
    // known to the tests.
    return std::string(e.what()).substr(path.size());
  }
  return "opened";
}

TEST(HelpReader, RefusesWhatIsNoHelpFile) {
  EXPECT_EQ(openError(""),
            ": not a help file (0 bytes, shorter than a header)");
  EXPECT_EQ(openError("MUPK"),
            ": not a help file (4 bytes, shorter than a header)");
  EXPECT_EQ(openError("MUPJ" + std::string(20, '\0')),
            ": offset 0: not a help file (no signature)");
  // The zero bytes are added by count because a plain literal would end at its first zero when
  // made into a string. Both files have 24 bytes: index position 48 is past the end, and 8 falls
  // inside the 12-byte header.
  EXPECT_EQ(
      openError("MUPK" + std::string(4, '\0') + "\x30" + std::string(15, '\0')),
      ": offset 8: index position 48 lies outside the file");
  EXPECT_EQ(
      openError("MUPK" + std::string(4, '\0') + "\x08" + std::string(15, '\0')),
      ": offset 8: index position 8 lies outside the file");
}

// A FIFO or a device would hang the reader or never end: refused as they
// are opened.
TEST(HelpReader, RefusesWhatCannotBeRead) {
  testkit::ScopedTempDir dir;
  ASSERT_EQ(mkfifo(dir.file("pipe.hlp").c_str(), 0600), 0);
  const struct {
    std::string path;
    std::string why;
  } cases[] = {
      {dir.file("missing.hlp"), "No such file or directory"},
      {dir.path(), "Is a directory"},
      {dir.file("pipe.hlp"), "not a regular file"},
      {"/dev/zero", "not a regular file"},
  };
  for (const auto& c : cases) {
    try {
      THelpReader reader(c.path);
      ADD_FAILURE() << c.path;
    } catch (const THelpError& e) {
      EXPECT_EQ(e.what(), c.path + ": cannot be read (" + c.why + ")");
    }
  }
}

}  // namespace
