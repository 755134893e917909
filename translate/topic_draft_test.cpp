#include "translate/topic_draft.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <sstream>
#include <string>

#include "objstream/object_writer.h"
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
      const std::size_t length =
          i % 3 == 0 ? paraTextRoom : static_cast<std::size_t>(i * 37 % 500);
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

}  // namespace
