#include "objstream/write_behind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "testkit/testkit.h"

namespace {

// A file the writer writes, closed once the test's writer is gone.
class WriteBehindTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TFileOpenRequest request;
    request.write = true;
    request.create = true;
    request.truncate = true;
    file = fileHandleOpen(path.c_str(), request);
    ASSERT_NE(file, invalidFileHandle);
  }
  void TearDown() override {
    if (file != invalidFileHandle) fileHandleClose(file);
  }

  testkit::ScopedTempDir dir;
  const std::string path = dir.file("f");
  TFileHandle file = invalidFileHandle;
};

// Fills a block taken from the writer with the text and hands it over.
void handOverText(TWriteBehind& writer, const std::string& text,
                  std::int64_t offset, std::int32_t moment) {
  char* block = writer.takeBlock();
  std::copy(text.begin(), text.end(), block);
  writer.handOver(block, text.size(), offset, moment);
}

TEST_F(WriteBehindTest, WritesAreMadeInTheOrderHandedOver) {
  const std::string block(40, '=');  // more than a few bytes
  {
    TWriteBehind writer(file, 64, 2);
    handOverText(writer, "0123456789", 0, 1);
    handOverText(writer, block, 6, 2);  // over the end of the first
    handOverText(writer, "XY", 2, 3);
    handOverText(writer, "!", 48, 4);  // past the end: a gap of zeros
    EXPECT_FALSE(writer.settle().has_value());
    EXPECT_EQ(testkit::readFile(path),
              "01XY45" + block + std::string(2, '\0') + "!");
    handOverText(writer, "end", 49, 5);
  }  // the destructor waits for the last one
  EXPECT_EQ(testkit::readFile(path),
            "01XY45" + block + std::string(2, '\0') + "!end");
}

// More patches than the queue holds, with blocks between them: the queue
// waits for the writer and nothing is lost or reordered.
TEST_F(WriteBehindTest, ARunOfPatchesIsWrittenInBatches) {
  std::string expected;
  {
    TWriteBehind writer(file, 64, 2);
    const auto write = [&](const std::string& text, std::size_t offset) {
      handOverText(writer, text, static_cast<std::int64_t>(offset), 0);
      if (expected.size() < offset + text.size())
        expected.resize(offset + text.size(), '\0');
      expected.replace(offset, text.size(), text);
    };
    for (std::size_t i = 0; i < 3000; ++i) {
      write(std::string(1, static_cast<char>('a' + i % 26)), i);
      if (i % 1000 == 999) write(std::string(40, '#'), i - 20);
    }
  }
  EXPECT_EQ(testkit::readFile(path), expected);
}

TEST_F(WriteBehindTest, ARefusalIsToldOnceAndDropsTheBlocksAfterIt) {
  TWriteBehind writer(file, 16, 2);
  handOverText(writer, "kept", 0, 1);
  handOverText(writer, "refused", -1, 2);  // no file has a position -1
  handOverText(writer, "dropped", 4, 3);
  EXPECT_EQ(writer.settle(), std::optional<std::int32_t>(2));
  EXPECT_FALSE(writer.settle().has_value());
  handOverText(writer, "dropped too", 4, 4);
  EXPECT_FALSE(writer.settle().has_value());
  EXPECT_EQ(testkit::readFile(path), "kept");
}

TEST_F(WriteBehindTest, ABlockGivenBackIsTakenAgain) {
  TWriteBehind writer(file, 16, 2);
  EXPECT_EQ(writer.blockSize(), 16u);
  char* first = writer.takeBlock();
  char* second = writer.takeBlock();
  EXPECT_NE(first, second);
  writer.handOver(second, 0, 0, 0);
  EXPECT_EQ(writer.takeBlock(), second);
  writer.handOver(first, 0, 0, 0);
  writer.handOver(second, 0, 0, 0);
}

}  // namespace
