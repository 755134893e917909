#include "helpfile/help_index.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "objstream/object_stream.h"
#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

using testkit::hex;

const std::string indexRecordStart = testkit::recordStart("THelpIndex");

std::string written(THelpIndex& index) {
  std::stringbuf buffer;
  TObjWriter writer(&buffer);
  writer << &index;
  return buffer.str();
}

std::unique_ptr<THelpIndex> readBack(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  TObjReader reader(&buffer);
  THelpIndex* index = nullptr;
  reader >> index;
  return std::unique_ptr<THelpIndex>(index);
}

std::vector<std::int32_t> entries(const THelpIndex& index) {
  return {index.topicPos.get(), index.topicPos.get() + index.slotCount};
}

TEST(HelpIndex, NewIndexHasNoEntries) {
  THelpIndex index;
  EXPECT_EQ(index.slotCount, 0);
  EXPECT_EQ(index.topicPosition(0), -1);
  EXPECT_EQ(index.topicPosition(-1), -1);
}

TEST(HelpIndex, GrowsToTheNextMultipleOfTen) {
  THelpIndex index;
  index.setTopicPosition(0, 12);
  ASSERT_EQ(index.slotCount, 10);
  std::vector<std::int32_t> expected(10, -1);
  expected[0] = 12;
  EXPECT_EQ(entries(index), expected);

  index.setTopicPosition(9, 40);
  EXPECT_EQ(index.slotCount, 10);
  EXPECT_EQ(index.topicPosition(9), 40);
  EXPECT_EQ(index.topicPosition(10), -1);

  index.setTopicPosition(10, 50);
  ASSERT_EQ(index.slotCount, 20);
  EXPECT_EQ(index.topicPosition(0), 12);
  EXPECT_EQ(index.topicPosition(9), 40);
  EXPECT_EQ(index.topicPosition(10), 50);
  EXPECT_EQ(index.topicPosition(11), -1);
  EXPECT_EQ(index.topicPosition(20), -1);
}

TEST(HelpIndex, FarContextLeavesTheRestMissing) {
  THelpIndex index;
  index.setTopicPosition(25, 99);
  ASSERT_EQ(index.slotCount, 30);
  std::vector<std::int32_t> expected(30, -1);
  expected[25] = 99;
  EXPECT_EQ(entries(index), expected);
}

TEST(HelpIndex, LaterPositionReplacesEarlier) {
  THelpIndex index;
  index.setTopicPosition(3, 12);
  index.setTopicPosition(3, 80);
  EXPECT_EQ(index.topicPosition(3), 80);
}

TEST(HelpIndex, ContextsOutsideTheTableRangeChangeNothing) {
  THelpIndex index;
  index.setTopicPosition(-1, 12);
  index.setTopicPosition(65530, 12);
  index.setTopicPosition(1 << 20, 12);
  EXPECT_EQ(index.slotCount, 0);
  index.setTopicPosition(65529, 12);
  EXPECT_EQ(index.slotCount, 65530);
  EXPECT_EQ(index.topicPosition(65529), 12);
  EXPECT_EQ(index.topicPosition(65528), -1);
}

TEST(IndexEncoding, EmptyIndexIsItsCount) {
  THelpIndex index;
  EXPECT_EQ(hex(written(index)), hex(indexRecordStart) + " 00 00 5D");
}

TEST(IndexEncoding, TenEntriesAfterTheCount) {
  THelpIndex index;
  index.setTopicPosition(0, 12);
  index.setTopicPosition(3, 0x01020304);
  std::string expected = hex(indexRecordStart) + " 0A 00 0C 00 00 00";
  for (int i = 1; i < 10; ++i) {
    expected += i == 3 ? " 04 03 02 01" : " FF FF FF FF";
  }
  EXPECT_EQ(hex(written(index)), expected + " 5D");
}

TEST(IndexEncoding, ReadsBackEqual) {
  THelpIndex index;
  index.setTopicPosition(25, 77);
  index.setTopicPosition(2, 12);
  auto loaded = readBack(written(index));
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(entries(*loaded), entries(index));
  EXPECT_EQ(readBack(indexRecordStart + std::string("\0\0]", 3))->slotCount, 0);
}

TEST(IndexLoadingDeathTest, CountBeyondTheDataEndsInAReport) {
  EXPECT_EXIT(readBack(indexRecordStart + "\xFF\xFF" + "1234]"),
              testing::ExitedWithCode(3),
              "Assertion failed: entries fit the data");
}

}  // namespace
