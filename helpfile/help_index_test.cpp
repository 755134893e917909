/*
 * Exercises the context-to-position table first in memory and then as a stored record. The table
 * tests compare all its entries after a series of updates, while the encoding tests pass an index
 * through a writer and a reader over string buffers, so no help file is needed. Expected bytes are
 * spelled out in hex, which pins the format itself and not just agreement between writer and
 * reader.
 */
#include "helpfile/help_index.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "objstream/damage_report.h"
#include "objstream/object_stream.h"
#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

using testkit::hex;

// The bytes of an index record up to its slot count; a test appends the fields and the closing
// "]".
const std::string indexRecordStart = testkit::recordStart("THelpIndex");

std::string written(THelpIndex& index) {
  std::stringbuf buffer;
  TObjWriter writer(&buffer);
  writer << &index;
  return buffer.str();
}

// The reader creates the object, so the result is owned here. A TDataDamage passes through to the
// caller, which the damage test relies on.
std::unique_ptr<THelpIndex> readBack(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  TObjReader reader(&buffer);
  THelpIndex* index = nullptr;
  reader >> index;
  return std::unique_ptr<THelpIndex>(index);
}

// An empty index gives an empty vector: its null table with count 0 is an empty pointer range.
std::vector<std::int32_t> entries(const THelpIndex& index) {
  return {index.topicPos.get(), index.topicPos.get() + index.slotCount};
}

TEST(HelpIndex, NewIndexHasNoEntries) {
  THelpIndex index;
  EXPECT_EQ(index.slotCount, 0);
  EXPECT_EQ(index.topicPosition(0), -1);
  EXPECT_EQ(index.topicPosition(-1), -1);
}

// Each case sets positions in order. The table then has `slots` entries,
// all missing (-1) but those listed, and a context past it is missing too.
TEST(HelpIndex, GrowsInStepsOfTenToTheHighestContext) {
  // The slot count is the first multiple of 10 above the highest context set: 9 gives 10, 10 gives
  // 20, 25 gives 30. Context 65529 gives 65530, the last multiple of 10 that fits the 16-bit
  // count; 65530 would need 65540 and is ignored.
  const struct {
    const char* name;
    std::vector<std::pair<int, std::int32_t>> sets;
    std::int32_t slots;
    std::map<int, std::int32_t> present;
  } cases[] = {
      {"first context", {{0, 12}}, 10, {{0, 12}}},
      {"last of the first ten", {{0, 12}, {9, 40}}, 10, {{0, 12}, {9, 40}}},
      {"one past grows by ten",
       {{0, 12}, {9, 40}, {10, 50}},
       20,
       {{0, 12}, {9, 40}, {10, 50}}},
      {"far context", {{25, 99}}, 30, {{25, 99}}},
      {"later position replaces", {{3, 12}, {3, 80}}, 10, {{3, 80}}},
      {"outside the range", {{-1, 12}, {65530, 12}, {1 << 20, 12}}, 0, {}},
      {"highest context", {{65529, 12}}, 65530, {{65529, 12}}},
  };
  for (const auto& c : cases) {
    THelpIndex index;
    for (const auto& [context, position] : c.sets)
      index.setTopicPosition(context, position);
    ASSERT_EQ(index.slotCount, c.slots) << c.name;
    std::vector<std::int32_t> expected(static_cast<std::size_t>(c.slots), -1);
    for (const auto& [context, position] : c.present)
      expected[static_cast<std::size_t>(context)] = position;
    EXPECT_EQ(entries(index), expected) << c.name;
    EXPECT_EQ(index.topicPosition(c.slots), -1) << c.name;
  }
}

TEST(IndexEncoding, EmptyIndexIsItsCount) {
  THelpIndex index;
  EXPECT_EQ(hex(written(index)), hex(indexRecordStart) + " 00 00 5D");
}

TEST(IndexEncoding, TenEntriesAfterTheCount) {
  THelpIndex index;
  index.setTopicPosition(0, 12);
  index.setTopicPosition(3, 0x01020304);
  // Count 10, then entry 0 holding 12; the loop therefore starts at entry 1. Entry 3 has four
  // different bytes so that a wrong byte order would show.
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
  // The length 3 is given because the literal starts with zero bytes, at which a plain C string
  // would end.
  EXPECT_EQ(readBack(indexRecordStart + std::string("\0\0]", 3))->slotCount, 0);
}

TEST(IndexLoading, CountBeyondTheDataIsDamage) {
  try {
    // The count claims 65535 entries, 262140 bytes, but only five bytes follow. The digits stand
    // in a literal of their own because a hex escape would absorb them.
    readBack(indexRecordStart + "\xFF\xFF" + "1234]");
    ADD_FAILURE() << "no damage";
  } catch (const TDataDamage& damage) {
    EXPECT_EQ(damage.condition(), "entries fit the data");
  }
}

}  // namespace
