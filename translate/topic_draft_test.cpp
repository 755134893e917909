#include "translate/topic_draft.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "objstream/file_buffer.h"
#include "objstream/object_writer.h"
#include "testkit/testkit.h"
#include "translate/paragraph_reader.h"

namespace {

std::string recordOf(TPersistent& topic) {
  std::stringbuf buffer;
  TObjWriter writer(&buffer);
  writer << &topic;
  return buffer.str();
}

// A draft writes the record that a topic with the same paragraphs and links
// writes, byte for byte: when it is empty, and when its paragraphs, of every
// length up to the largest, fill several blocks, again after it is cleared
// for a smaller topic.
TEST(TopicDraft, WritesTheRecordOfTheSameTopic) {
  TTopicDraft draft;
  for (const int paragraphs : {0, 1, 60, 3, 0}) {
    draft.clear();
    THelpTopic topic;
    for (int i = 0; i < paragraphs; ++i) {
      const std::size_t length = i % 3 == 0
                                     ? paraTextLimit + 1
                                     : static_cast<std::size_t>(i * 37 % 500);
      const std::string text(length, static_cast<char>('a' + i % 26));
      std::memcpy(draft.nextText(), text.data(), length);
      draft.endParagraph(length, i % 2 == 0);
      topic.appendParagraph(std::make_unique<THelpParagraph>(text, i % 2 == 0));
    }
    // A paragraph begun and not ended leaves no trace.
    draft.nextText();
    for (int i = 0; i < paragraphs % 5; ++i) {
      const THelpLink link{static_cast<std::int16_t>(i),
                           static_cast<std::int16_t>(i + 10), 2};
      draft.links.push_back(link);
      topic.appendLink(link);
    }
    EXPECT_EQ(draft.paragraphs(), paragraphs);
    EXPECT_EQ(recordOf(draft), recordOf(topic)) << paragraphs;
  }
}

// Each target goes through the draft's function with the place in the
// stream it is written to, over more links than are laid out at once.
TEST(TopicDraft, GivesEachLinkTargetItsPlaceInTheFile) {
  TTopicDraft draft;
  draft.linkTarget = [](int target, std::int32_t filePos) {
    return static_cast<std::uint16_t>(filePos * 4 + target);
  };
  const std::size_t length = 9;
  std::memset(draft.nextText(), 'x', length);
  draft.endParagraph(length, true);
  for (int i = 0; i < 150; ++i)
    draft.links.push_back(THelpLink{static_cast<std::int16_t>(i % 4),
                                    static_cast<std::int16_t>(i), 1});
  std::stringbuf buffer;
  TObjWriter writer(&buffer);
  writer.putBlock("pad", 3);
  writer << &draft;
  const std::string bytes = buffer.str();
  // The table follows the paragraph and the link count.
  std::size_t at = bytes.size() - 1 - 150 * linkFieldsSize;
  for (int i = 0; i < 150; ++i, at += linkFieldsSize) {
    const auto value = static_cast<std::uint16_t>(
        static_cast<unsigned char>(bytes[at]) |
        static_cast<unsigned char>(bytes[at + 1]) << 8);
    EXPECT_EQ(value, static_cast<std::uint16_t>(
                         at * 4 + static_cast<std::size_t>(i % 4)))
        << i;
    EXPECT_EQ(static_cast<unsigned char>(bytes[at + 2]), i) << i;
  }
}

// Laid into a help file's buffer, topics give the file the bytes that
// storing them apart gives: small ones that fill the area one after the
// other, one larger than the area, and one whose laid paragraphs are moved
// out by a patch written between reading and storing it.
TEST(TopicDraft, LaidIntoTheFileBufferWritesTheSameRecords) {
  const auto writeTopics = [](TFileBuffer& buffer, bool laying) {
    TTopicDraft draft;
    if (laying) draft.layInto(&buffer);
    TObjWriter writer(&buffer);
    for (int t = 0; t < 120; ++t) {
      draft.clear();
      const int paragraphs = t == 50 ? 200 : t % 7 * 9;
      for (int i = 0; i < paragraphs; ++i) {
        const std::size_t length =
            static_cast<std::size_t>((t * 31 + i * 97) % (paraTextLimit + 2));
        std::memset(draft.nextText(), 'a' + (t + i) % 26, length);
        draft.endParagraph(length, i % 2 == 0);
      }
      if (t % 40 == 39) {
        const std::int32_t end = writer.tellPut();
        writer.seekPut(4);
        writer.put16(static_cast<std::uint16_t>(t));
        writer.seekPut(end);
      }
      draft.links.push_back(THelpLink{1, 2, 3});
      writer.seekPut(writer.tellPut());
      writer << &draft;
    }
    writer.flushBuffer();
  };
  testkit::ScopedTempDir dir;
  std::string files[2];
  for (const bool laying : {false, true}) {
    const std::string path = dir.file(laying ? "laid" : "apart");
    TFileBuffer buffer;
    ASSERT_TRUE(buffer.open(path.c_str(), omOut | omBinary, defaultProtection));
    ASSERT_TRUE(buffer.writeInBackground());
    writeTopics(buffer, laying);
    ASSERT_TRUE(buffer.close());
    files[laying] = testkit::readFile(path);
  }
  EXPECT_GT(files[0].size(), std::size_t{1} << 20);
  EXPECT_TRUE(files[0] == files[1]);
}

}  // namespace
