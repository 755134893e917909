/*
 * Checks a topic's record in both directions: the exact bytes that storeFields puts out, and what
 * loadFields makes of whole, cut and overstated records. The encoding tests strip the record's
 * frame and compare the fields in hex, so a mistake made alike in storing and loading still shows.
 * Records with overstated counts are read from a memory buffer, which knows how much is left, and
 * from one that does not, because the damage is then found at different steps.
 */
#include "helpfile/help_topic.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <sstream>
#include <string>
#include <vector>

#include "objstream/damage_report.h"
#include "objstream/file_stream.h"
#include "objstream/object_stream.h"
#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

using testkit::hex;

// The bytes before a topic's fields when it is written through a pointer.
const std::string topicRecordStart = testkit::recordStart("THelpTopic");

// Writing through a pointer yields a whole record, frame included, which is the form readBack and
// damageOf read.
std::string written(THelpTopic& topic) {
  std::stringbuf buffer;
  TObjWriter writer(&buffer);
  writer << &topic;
  return buffer.str();
}

// The field bytes of the topic's record, checked to sit in a whole record.
std::string fieldsOf(THelpTopic& topic) {
  const std::string bytes = written(topic);
  EXPECT_EQ(bytes.substr(0, topicRecordStart.size()), topicRecordStart);
  EXPECT_EQ(bytes.back(), ']');
  // The extra 1 drops the closing ']'; an empty topic leaves just its four count bytes.
  return bytes.substr(topicRecordStart.size(),
                      bytes.size() - topicRecordStart.size() - 1);
}

// The reader creates the topic and the caller has to free it, hence the unique_ptr.
std::unique_ptr<THelpTopic> readBack(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  TObjReader reader(&buffer);
  THelpTopic* topic = nullptr;
  reader >> topic;
  return std::unique_ptr<THelpTopic>(topic);
}

// The casts let tests pass plain ints; without them the braces would reject the narrowing.
THelpLink link(int target, int startPos, int span) {
  return {static_cast<std::int16_t>(target),
          static_cast<std::int16_t>(startPos), static_cast<std::uint8_t>(span)};
}

// Installs a link target writer for the lifetime of the guard.
class HookGuard {
 public:
  explicit HookGuard(TLinkTargetWriter hook) { linkTargetWriter = hook; }
  // Goes back to null, not to an earlier hook, so guards must not be nested.
  ~HookGuard() { linkTargetWriter = nullptr; }
};

TEST(TopicEncoding, EmptyTopicIsTwoZeroCounts) {
  THelpTopic topic;
  EXPECT_EQ(hex(fieldsOf(topic)), "00 00 00 00");
}

// In order: one paragraph, length 6, wrap 1, the six characters, no links.
TEST(TopicEncoding, SixByteParagraph) {
  THelpTopic topic;
  topic.appendParagraph(std::make_unique<THelpParagraph>("hello\n", true));
  EXPECT_EQ(hex(fieldsOf(topic)), "01 00 06 00 01 00 68 65 6C 6C 6F 0A 00 00");
}

// The link is the last five bytes: target 3, startPos 12 (0C 00), span 5.
TEST(TopicEncoding, FixedParagraphAndLink) {
  THelpTopic topic;
  topic.appendParagraph(std::make_unique<THelpParagraph>("ab", false));
  topic.appendLink(link(3, 12, 5));
  EXPECT_EQ(hex(fieldsOf(topic)),
            "01 00 02 00 00 00 61 62 01 00 03 00 0C 00 05");
}

// The hook replaces the target alone; startPos and span still come from the topic. FF FF reads
// back as -1 because targets are signed 16-bit values.
TEST(TopicEncoding, HookWritesEveryTarget) {
  HookGuard guard([](TObjWriter& writer, int) { writer.put16(0xFFFF); });
  THelpTopic topic;
  topic.appendLink(link(3, 12, 5));
  topic.appendLink(link(-2, 1, 255));
  const std::string fields = fieldsOf(topic);
  EXPECT_EQ(hex(fields), "00 00 02 00 FF FF 0C 00 05 FF FF 01 00 FF");
  auto loaded = readBack(topicRecordStart + fields + "]");
  ASSERT_EQ(loaded->linkTotal(), 2);
  // The unary plus makes an int copy, so the macro binds no reference to a field of the packed
  // struct, and a span prints as a number.
  EXPECT_EQ(+loaded->links[0].target, -1);
  EXPECT_EQ(+loaded->links[1].target, -1);
  EXPECT_EQ(+loaded->links[1].span, 255);
}

TEST(TopicEncoding, ReadsBackEqual) {
  THelpTopic topic;
  topic.appendParagraph(std::make_unique<THelpParagraph>("one two ", true));
  topic.appendParagraph(std::make_unique<THelpParagraph>(" fixed\n", false));
  topic.appendParagraph(std::make_unique<THelpParagraph>("", true));
  // An empty paragraph and one of 4097 characters cover text lengths that need no byte and both
  // bytes of the length field.
  topic.appendParagraph(
      std::make_unique<THelpParagraph>(std::string(4097, 'x'), true));
  topic.resizeLinks(3);
  topic.putLink(0, link(1, 1, 3));
  topic.putLink(1, link(-1, 5, 0));
  // The limits of the signed 16-bit fields, and a span that would turn negative in a signed byte.
  topic.putLink(2, link(32767, -32768, 200));
  // Layout state is set before storing to show that the record does not carry it: the width is 20
  // here and 0 in the loaded topic.
  topic.setLineWidth(20);
  topic.lineAt(2);

  auto loaded = readBack(written(topic));
  ASSERT_NE(loaded, nullptr);
  std::vector<std::pair<std::string, bool>> expected, actual;
  for (auto* p = topic.firstPara; p; p = p->nextPara) {
    expected.emplace_back(p->text(), p->wordWrap);
  }
  for (auto* p = loaded->firstPara; p; p = p->nextPara) {
    actual.emplace_back(p->text(), p->wordWrap);
  }
  EXPECT_EQ(actual, expected);
  ASSERT_EQ(loaded->linkTotal(), 3);
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(+loaded->links[i].target, +topic.links[i].target);
    EXPECT_EQ(+loaded->links[i].startPos, +topic.links[i].startPos);
    EXPECT_EQ(+loaded->links[i].span, +topic.links[i].span);
  }
  EXPECT_EQ(loaded->lineWidth, 0);
  EXPECT_EQ(loaded->cacheLine, THelpTopic::emptyCache);
  EXPECT_EQ(loaded->cachePara, nullptr);
}

// Shrinking to 3 drops targets 3 and 4 for good; growing back to 5 adds zeroed entries, so only
// the first three are compared.
TEST(TopicLinks, ResizeKeepsTheFirstEntries) {
  THelpTopic topic;
  for (int i = 0; i < 5; ++i) topic.appendLink(link(i, i + 1, 1));
  topic.resizeLinks(3);
  EXPECT_EQ(topic.linkTotal(), 3);
  topic.resizeLinks(5);
  ASSERT_EQ(topic.linkTotal(), 5);
  for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(+topic.links[i].target, +i);
}

TEST(TopicLinks, PutLinkOutsideTheTableIsIgnored) {
  THelpTopic topic;
  topic.resizeLinks(2);
  topic.putLink(0, link(4, 1, 1));
  topic.putLink(-1, link(9, 9, 9));
  topic.putLink(2, link(9, 9, 9));
  EXPECT_EQ(topic.linkTotal(), 2);
  EXPECT_EQ(+topic.links[0].target, 4);
  // The second link's five bytes are still zero: neither ignored call reached the table.
  EXPECT_EQ(hex(fieldsOf(topic)), "00 00 02 00 04 00 01 00 01 00 00 00 00 00");
}

// The condition a damaged record reports, or "" when it reads back.
std::string damageOf(std::streambuf& buffer) {
  // Only TDataDamage is caught, so an error of another type escapes and fails the test.
  try {
    TObjReader reader(&buffer);
    THelpTopic* topic = nullptr;
    reader >> topic;
    delete topic;
  } catch (const TDataDamage& damage) {
    return damage.condition();
  }
  return "";
}

// Topic records whose counts or lengths promise more than the data holds.
TEST(TopicLoading, CountsBeyondTheDataAreDamage) {
  struct Case {
    const char* name;
    std::string fields;
    const char* report;
  };
  // The counts claim 65535 items, so the first case needs 262140 bytes where only ']' is left.
  // Lengths are given because the strings hold zero bytes, and the literals are split because
  // "abc" and "12345" would otherwise continue the hex escape before them.
  const Case cases[] = {
      {"paragraph count", std::string("\xFF\xFF", 2),
       "paragraphs fit the data"},
      {"text length",
       std::string("\x01\x00\xFF\xFF\x01\x00"
                   "abc",
                   9),
       "text fits the data"},
      {"link count",
       std::string("\x00\x00\xFF\xFF"
                   "12345",
                   9),
       "links fit the data"},
  };
  for (const Case& c : cases) {
    std::stringbuf buffer(topicRecordStart + c.fields + "]");
    EXPECT_EQ(damageOf(buffer), c.report) << c.name;
  }
}

// A buffer that does not report its size (in_avail() is 0) and hands out
// one byte at a time, as a pipe or a network stream may.
class TTrickleBuffer : public std::streambuf {
 public:
  explicit TTrickleBuffer(std::string bytes) : data(std::move(bytes)) {}

 protected:
  int_type underflow() override {
    if (next == data.size()) return traits_type::eof();
    // A get area of one byte brings each further byte back through underflow.
    setg(&data[next], &data[next], &data[next] + 1);
    ++next;
    // to_int_type keeps a 0xFF byte distinct from eof.
    return traits_type::to_int_type(*gptr());
  }
  std::streamsize showmanyc() override { return 0; }

 private:
  std::string data;
  std::size_t next = 0;
};

// A record with two paragraphs and two links.
std::string sampleRecord() {
  THelpTopic topic;
  topic.appendParagraph(std::make_unique<THelpParagraph>("one two ", true));
  topic.appendParagraph(std::make_unique<THelpParagraph>("three\n", false));
  // Positions count from 1 over the topic: 1 to 3 is "one", 5 to 7 is "two".
  topic.appendLink(link(3, 1, 3));
  topic.appendLink(link(-1, 5, 3));
  return written(topic);
}

TEST(TopicLoading, ABufferWithoutASizeReadsWhatAMemoryBufferReads) {
  const std::string record = sampleRecord();
  TTrickleBuffer trickle(record);
  TObjReader reader(&trickle);
  EXPECT_EQ(reader.bytesRemaining(), -1);
  THelpTopic* topic = nullptr;
  reader >> topic;
  ASSERT_NE(topic, nullptr);
  // Storing the loaded topic again compares every field at once.
  EXPECT_EQ(written(*topic), record);
  delete topic;
}

// Which check finds the damage may differ from a memory buffer, which knows
// how much is left before it reads.
TEST(TopicLoading, WithoutASizeEveryCutIsFoundDamaged) {
  const std::string record = sampleRecord();
  // The cuts run from an empty stream to a record that lacks only its closing ']'.
  for (std::size_t cut = 0; cut < record.size(); ++cut) {
    TTrickleBuffer trickle(record.substr(0, cut));
    EXPECT_NE(damageOf(trickle), "") << cut;
  }
}

// The size checks cannot refuse these counts up front, so the short read reports them. In the link
// case "12345" fills one whole link and the second finds only ']'.
TEST(TopicLoading, CountsBeyondTheDataWithoutASizeEndInTheirReports) {
  for (const auto& [fields, report] :
       std::vector<std::pair<std::string, std::string>>{
           {std::string("\xFF\xFF", 2), "paragraphs fit the data"},
           {std::string("\x01\x00\xFF\xFF\x01\x00"
                        "abc",
                        9),
            "text fits the data"},
           {std::string("\x00\x00\xFF\xFF"
                        "12345",
                        9),
            "links fit the data"}}) {
    TTrickleBuffer trickle(topicRecordStart + fields + "]");
    EXPECT_EQ(damageOf(trickle), report);
  }
}

TEST(TopicLoading, ATopicReadsThroughAPipe) {
  const std::string record = sampleRecord();
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  // Nobody reads yet, so the record has to fit in the pipe's own buffer or this write would block.
  ASSERT_EQ(write(ends[1], record.data(), record.size()),
            static_cast<ssize_t>(record.size()));
  // With the write end closed, a read past the record meets the end of data instead of waiting.
  close(ends[1]);
  TObjFileReader reader(ends[0]);
  THelpTopic* topic = nullptr;
  reader >> topic;
  ASSERT_NE(topic, nullptr);
  EXPECT_EQ(written(*topic), record);
  delete topic;
}

}  // namespace
