/*
 * Checks the help store from both ends: the bytes it writes are compared with files put together
 * by testkit, and files on disk are opened again and read by context. A store writes its index and
 * header in finish or in its destructor, so most tests write inside a block and look at the file
 * after it closes. Further tests cover appending to a file, leaving unchanged or foreign files
 * alone, and records of the wrong class. The helpers newStore and openStore give the two ways a
 * store begins, and describe turns topics into strings that can be compared.
 */
#include "helpfile/help_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "objstream/damage_report.h"
#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

using testkit::hex;
using testkit::readFile;
using testkit::writeFile;

const std::string emptyIndexRecord = testkit::indexRecord({});

// The help file of one empty topic for context 0.
std::string oneTopicFile() {
  return testkit::helpFile({testkit::topicRecord({})}, {{0, 0}});
}

// A store on a file created or emptied for writing, as the compiler makes it.
std::unique_ptr<THelpStore> newStore(const std::string& path) {
  // The store owns the stream and deletes it, hence the bare new. As the file has length 0, the
  // store starts out dirty and writes a header and index even if nothing is stored.
  return std::make_unique<THelpStore>(
      new TObjFileStream(path.c_str(), omOut | omBinary, defaultProtection));
}

// A store on an existing file opened for reading and writing.
std::unique_ptr<THelpStore> openStore(const std::string& path) {
  auto stream = new TObjFileStream;
  stream->open(path.c_str(), omNoCreate);
  EXPECT_TRUE(stream->isGood()) << path;
  return std::make_unique<THelpStore>(stream);
}

std::unique_ptr<THelpTopic> topicOf(
    const std::vector<std::pair<std::string, bool>>& paras,
    const std::vector<THelpLink>& links = {}) {
  auto topic = std::make_unique<THelpTopic>();
  for (const auto& [text, wrap] : paras) {
    topic->appendParagraph(std::make_unique<THelpParagraph>(text, wrap));
  }
  for (const THelpLink& link : links) topic->appendLink(link);
  return topic;
}

// Paragraph texts with a mark for fixed ones, and links, for comparisons.
std::string describe(const THelpTopic& topic) {
  std::string text;
  for (auto* p = topic.firstPara; p; p = p->nextPara) {
    text += (p->wordWrap ? "W[" : "F[") + std::string(p->text()) + "]";
  }
  for (std::size_t i = 0; i < static_cast<std::size_t>(topic.linkTotal());
       ++i) {
    const THelpLink link = topic.links[i];
    text += " L" + std::to_string(link.target) + "," +
            std::to_string(link.startPos) + "," + std::to_string(link.span);
  }
  return text;
}

std::uint32_t le32(const std::string& bytes, std::size_t at) {
  std::uint32_t value = 0;
  // Runs from the highest byte down to the lowest; testing before the decrement lets the unsigned
  // index stop after 0 without wrapping. The cast to unsigned char keeps bytes above 127 from
  // being sign-extended into the value.
  for (std::size_t i = 4; i-- > 0;) {
    value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  }
  return value;
}

void store(THelpStore& helpStore, const std::vector<int>& contexts,
           THelpTopic& topic) {
  // The contexts must be noted first: noteContext takes the position where the next topic will go,
  // and storeTopic then moves it past the topic.
  for (int context : contexts) helpStore.noteContext(context);
  helpStore.storeTopic(&topic);
}

TEST(HelpStore, EmptyStoreIsHeaderAndEmptyIndex) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("empty.hlp");
  // The returned store is a temporary and is destroyed at the end of this statement, which
  // finishes the file.
  newStore(path);
  // The length is given because the literal holds zero bytes. The length field is 28 - 8 = 20
  // (0x14), and the index position is 12 (0x0C), straight after the header.
  const std::string expected =
      "MUPK" + std::string("\x14\0\0\0\x0C\0\0\0", 8) + emptyIndexRecord;
  EXPECT_EQ(hex(readFile(path)), hex(expected));
  EXPECT_EQ(readFile(path).size(), 28u);
}

TEST(HelpStore, OneEmptyTopicForContextZero) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("one.hlp");
  {
    auto helpStore = newStore(path);
    THelpTopic topic;
    store(*helpStore, {0}, topic);
  }
  EXPECT_EQ(hex(readFile(path)), hex(oneTopicFile()));
  // The size is made up of 12 bytes of header, 18 of the empty topic and 56 of the index, which is
  // the 16 bytes of an empty index and ten slots of 4.
  EXPECT_EQ(readFile(path).size(), 86u);
}

TEST(HelpStore, FinishWritesWhatTheDestructorWouldOnce) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("finished.hlp");
  auto helpStore = newStore(path);
  THelpTopic topic;
  store(*helpStore, {0}, topic);
  helpStore->finish();
  // The store still has the file open, so buffered bytes must be pushed out before the file is
  // read by its path.
  helpStore->backingStream->fileBuffer()->pubsync();
  EXPECT_EQ(hex(readFile(path)), hex(oneTopicFile()));
  // Nothing is written again, even when the file has changed meanwhile.
  writeFile(path, "x");
  helpStore->finish();
  helpStore.reset();
  EXPECT_EQ(readFile(path), "x");
}

TEST(HelpStore, TwoContextsOfTheFirstTopic) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("two.hlp");
  {
    auto helpStore = newStore(path);
    THelpTopic topic;
    store(*helpStore, {3, 7}, topic);
  }
  auto helpStore = openStore(path);
  const THelpIndex& index = *helpStore->topicIndex;
  ASSERT_EQ(index.slotCount, 10);
  // Both contexts share position 12, the start of the one topic, and the unused slots hold -1.
  for (int c = 0; c < 10; ++c) {
    EXPECT_EQ(index.topicPosition(c), c == 3 || c == 7 ? 12 : -1) << c;
  }
}

TEST(HelpStore, TopicsReadBackByContext) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("topics.hlp");
  // Link positions count from 1 through the whole topic: the first paragraph has 11 bytes, so
  // position 13 is the "f" of "fixed" in the second.
  auto first = topicOf({{"Intro text ", true}, {" fixed\n line\n", false}},
                       {{1, 1, 5}, {2, 13, 4}});
  auto second = topicOf({{"\nSecond ", true}}, {{0, 2, 6}});
  auto third = topicOf({});
  {
    auto helpStore = newStore(path);
    store(*helpStore, {0}, *first);
    store(*helpStore, {1, 12}, *second);
    store(*helpStore, {2}, *third);
  }
  auto helpStore = openStore(path);
  EXPECT_EQ(helpStore->topicIndex->slotCount, 20);
  // Context 12 needs a second step of ten slots. Context 0 is fetched again at the end to show
  // that a fetch seeks to its own record, wherever the last one left the stream.
  const std::pair<int, THelpTopic*> cases[] = {{0, first.get()},
                                               {1, second.get()},
                                               {12, second.get()},
                                               {2, third.get()},
                                               {0, first.get()}};
  for (const auto& [context, original] : cases) {
    std::unique_ptr<THelpTopic> fetched(helpStore->fetchTopic(context));
    EXPECT_EQ(describe(*fetched), describe(*original)) << context;
  }
}

TEST(HelpStore, ContextWithoutTopicGivesTheSubstitute) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("missing.hlp");
  {
    auto helpStore = newStore(path);
    THelpTopic topic;
    store(*helpStore, {1}, topic);
  }
  auto helpStore = openStore(path);
  // 0 and 5 are unused slots among the ten, 10 and 65535 lie past them, and -1 is below the range;
  // fetchTopic turns positions of 0 or less into the substitute.
  for (int context : {0, 5, 10, 65535, -1}) {
    std::unique_ptr<THelpTopic> topic(helpStore->fetchTopic(context));
    EXPECT_EQ(describe(*topic), "F[\n No help available in this context.]")
        << context;
    EXPECT_EQ(topic->firstPara->textLen, 36);
  }
}

TEST(HelpStore, OpeningAndClosingLeavesTheFileUnchanged) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("same.hlp");
  writeFile(path, oneTopicFile());
  {
    auto helpStore = openStore(path);
    std::unique_ptr<THelpTopic> topic(helpStore->fetchTopic(0));
  }
  EXPECT_EQ(hex(readFile(path)), hex(oneTopicFile()));
}

TEST(HelpStore, AnotherFileIsNotOverwrittenUnasked) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("notes.txt");
  writeFile(path, "some notes of the user\n");
  {
    // Without the signature the store starts an empty index, so context 0 gives the substitute
    // topic. The file is not empty, so the store is not dirty and its destructor writes nothing.
    auto helpStore = openStore(path);
    std::unique_ptr<THelpTopic> topic(helpStore->fetchTopic(0));
    EXPECT_EQ(topic->firstPara->textLen, 36);
  }
  EXPECT_EQ(readFile(path), "some notes of the user\n");
}

TEST(HelpStore, AppendingReplacesTheOldIndex) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("append.hlp");
  writeFile(path, oneTopicFile());
  auto added = topicOf({{"Added ", true}}, {{0, 1, 5}});
  {
    auto helpStore = openStore(path);
    store(*helpStore, {4}, *added);
  }
  const std::string bytes = readFile(path);
  // The old topic stays; the new one starts where the old index began.
  EXPECT_EQ(bytes.substr(12, 18), oneTopicFile().substr(12, 18));
  EXPECT_EQ(bytes.substr(30, 13), testkit::recordStart("THelpTopic"));
  auto helpStore = openStore(path);
  EXPECT_EQ(helpStore->topicIndex->topicPosition(0), 12);
  EXPECT_EQ(helpStore->topicIndex->topicPosition(4), 30);
  // An empty topic record takes 13 + 2 + 2 + 1 = 18 bytes. The paragraph adds 4 and its 6 bytes of
  // text, the link adds 5, so the record of 33 bytes ends at 63, where the new index begins.
  EXPECT_EQ(helpStore->nextTopicPos, 30 + 13 + 2 + 4 + 6 + 2 + 5 + 1);
  std::unique_ptr<THelpTopic> fetched(helpStore->fetchTopic(4));
  EXPECT_EQ(describe(*fetched), describe(*added));
  std::unique_ptr<THelpTopic> old(helpStore->fetchTopic(0));
  EXPECT_EQ(describe(*old), "");
  EXPECT_EQ(le32(bytes, 4), bytes.size() - 8);
  EXPECT_EQ(le32(bytes, 8), 63u);
}

TEST(HelpStore, ReadingPathLaysTopicsOut) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("view.hlp");
  {
    auto helpStore = newStore(path);
    auto topic = topicOf({{"aaaa bbbb cccc\n", true}}, {{0, 11, 4}});
    store(*helpStore, {0}, *topic);
  }
  auto helpStore = openStore(path);
  std::unique_ptr<THelpTopic> topic(helpStore->fetchTopic(0));
  topic->setLineWidth(10);
  EXPECT_EQ(topic->lineTotal(), 2);
  EXPECT_EQ(topic->lineAt(1), "aaaa bbbb ");
  EXPECT_EQ(topic->lineAt(2), "cccc");
  const THelpLinkPlace place = topic->locateLink(0);
  EXPECT_EQ(place.line, 2);
  EXPECT_EQ(place.column, 0);
}

// Success when the call meets a record of the wrong class, which the store
// reports as damage of its own.
::testing::AssertionResult wrongClassIn(const std::function<void()>& call) {
  try {
    call();
  } catch (const TDataDamage& damage) {
    // Both the condition and the reporting unit must match, so damage found by another check fails
    // the test and shows its own message.
    if (damage.condition() == "class of the record" &&
        damage.unit() == "help_store")
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << damage.what();
  }
  return ::testing::AssertionFailure() << "no damage";
}

// Records of the wrong class where the store expects the index or a topic.
TEST(HelpStore, WrongClassIsADamagedFile) {
  testkit::ScopedTempDir dir;
  const std::string indexAtTopic = dir.file("index.hlp");
  std::string bytes = oneTopicFile();
  // The low byte of the index position changes from 30 to 12; the higher bytes are zero already,
  // so one byte is enough.
  bytes[8] = 12;  // the index position names the topic record
  writeFile(indexAtTopic, bytes);
  auto stream = std::make_unique<TObjFileStream>();
  stream->open(indexAtTopic.c_str(), omNoCreate);
  EXPECT_TRUE(wrongClassIn([&] {
    THelpStore store(stream.get());
    // Reached only if the constructor returns. When it throws, the store's destructor does not
    // run, and the unique_ptr still owns the stream and frees it.
    static_cast<void>(stream.release());  // the store owns it now
  }));

  const std::string topicAtIndex = dir.file("topic.hlp");
  bytes = oneTopicFile();
  // The index record begins at 30 and its first slot 15 bytes later, at 45. The index itself stays
  // readable, so the store opens and the damage shows only when the topic is fetched.
  bytes[45] = 30;  // entry 0 names the index record
  writeFile(topicAtIndex, bytes);
  const auto store = openStore(topicAtIndex);
  EXPECT_TRUE(wrongClassIn(
      [&] { std::unique_ptr<THelpTopic> topic(store->fetchTopic(0)); }));
}

}  // namespace
