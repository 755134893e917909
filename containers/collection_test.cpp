/*
 * Checks the stored form of the collections byte by byte, and what loading makes of it, through
 * two small classes whose items are ints. The helper stored() turns a list into its bytes, which a
 * test compares as hex or feeds to a reader that fills a second list. Items made with new int are
 * freed by dispose(); the last test adds ints from the stack and so must not call it.
 */
#include "containers/collection.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "containers/sorted_collection.h"
#include "objstream/object_stream.h"
#include "testkit/testkit.h"

namespace {

using testkit::hex;

// Items are heap ints written as 16-bit values; loadItem counts its calls.
class TNumberList : public TCollection {
 public:
  TNumberList() = default;
  // The most derived class constructs a virtual base, so the sizes are handed to TPtrCollection
  // from here.
  TNumberList(std::int32_t initialCapacity, std::int32_t growthStep)
      : TPtrCollection(initialCapacity, growthStep) {}
  void* loadItem(TObjReader& reader) override {
    ++loads;
    return new int(reader.get16());
  }
  void storeItem(TObjWriter& writer, void* item) override {
    writer.put16(static_cast<std::uint16_t>(*static_cast<int*>(item)));
  }
  int loads = 0;
};

// Sorted ints; the same item format.
class TSortedNumbers : public TSortedCollection {
 public:
  TSortedNumbers() = default;
  TSortedNumbers(std::int32_t initialCapacity, std::int32_t growthStep)
      : TPtrCollection(initialCapacity, growthStep),
        TSortedCollection(initialCapacity, growthStep) {}
  // The sign of the difference gives the order, which holds as long as the difference fits an int,
  // as it does for the small numbers here.
  int compareKeys(const void* key1, const void* key2) override {
    return *static_cast<const int*>(key1) - *static_cast<const int*>(key2);
  }
  void* loadItem(TObjReader& reader) override {
    return new int(reader.get16());
  }
  void storeItem(TObjWriter& writer, void* item) override {
    writer.put16(static_cast<std::uint16_t>(*static_cast<int*>(item)));
  }
};

std::string stored(TCollection& list) {
  std::stringbuf buffer;
  TObjWriter writer(&buffer);
  list.storeFields(writer);
  return buffer.str();
}

TEST(Collection, StoresSizesThenItems) {
  TNumberList list(10, 5);
  list.addItem(new int(1));
  list.addItem(new int(2));
  list.addItem(new int(0x1234));
  // Three 32-bit fields with the low byte first, 3 items, capacity 10 and step 5, then 16 bits an
  // item: 0x1234 appears as 34 12.
  EXPECT_EQ(hex(stored(list)),
            "03 00 00 00 0A 00 00 00 05 00 00 00 01 00 02 00 34 12");
  EXPECT_STREQ(list.className(), "TCollection");
  list.dispose();
}

TEST(Collection, LoadsWithExactCapacityAndTheStoredStep) {
  TNumberList original(10, 5);
  for (int i = 1; i <= 3; ++i) original.addItem(new int(i));
  std::stringbuf buffer(stored(original));
  TObjReader reader(&buffer);
  TNumberList copy;
  EXPECT_EQ(copy.loadFields(reader), &copy);
  EXPECT_EQ(copy.itemCount, 3);
  EXPECT_EQ(copy.capacity, 3);
  EXPECT_EQ(copy.growStep, 5);
  EXPECT_EQ(*static_cast<int*>(copy.itemAt(2)), 3);
  // All 3 slots are taken, so the fourth item makes the array grow by the loaded step: 3 + 5 = 8.
  copy.addItem(new int(4));
  EXPECT_EQ(copy.capacity, 8);
  copy.dispose();
  original.dispose();
}

TEST(Collection, EmptyCollectionLoadsWithoutSlotsOrItemCalls) {
  TNumberList original(5, 5);
  std::stringbuf buffer(stored(original));
  TObjReader reader(&buffer);
  // Starts with 5 slots of its own, so the null array below shows that loading gave them up.
  TNumberList copy(5, 5);
  copy.loadFields(reader);
  EXPECT_EQ(copy.slots, nullptr);
  EXPECT_EQ(copy.capacity, 0);
  EXPECT_EQ(copy.loads, 0);
}

TEST(Collection, ImpossibleStoredCountsAreCollectionErrors) {
  // The counts are taken with an explicit length of 4, since the second contains zero bytes; eight
  // more zero bytes supply the capacity and the step.
  for (const char* count : {"\xFF\xFF\xFF\xFF", "\xFD\x3F\x00\x00"}) {
    // -1, and 16381: one above the capacity limit
    std::stringbuf buffer(std::string(count, 4) + std::string(8, '\0'));
    TObjReader reader(&buffer);
    TNumberList copy;
    EXPECT_THROW(copy.loadFields(reader), TCollectionError);
  }
}

TEST(SortedCollection, StoresTheDuplicateFlagLast) {
  TSortedNumbers list(5, 5);
  list.allowDuplicates = true;
  list.addItem(new int(9));
  list.addItem(new int(3));
  // The 3 comes before the 9 although it was added later, and the flag fills the last four bytes.
  EXPECT_EQ(hex(stored(list)),
            "02 00 00 00 05 00 00 00 05 00 00 00 03 00 09 00 01 00 00 00");
  EXPECT_STREQ(list.className(), "TSortedCollection");
  list.dispose();
}

TEST(SortedCollection, LoadsItemsInStoredOrderAndTheFlagFromItsLowByte) {
  // Two items stored out of order stay as stored; 256 means false.
  const std::string bytes =
      std::string("\x02\0\0\0\x05\0\0\0\x05\0\0\0\x09\0\x03\0\0\x01\0\0", 20);
  std::stringbuf buffer(bytes);
  TObjReader reader(&buffer);
  TSortedNumbers copy;
  // Set to true first, so that the false expected below can only come from loading.
  copy.allowDuplicates = true;
  copy.loadFields(reader);
  EXPECT_FALSE(copy.allowDuplicates);
  EXPECT_EQ(*static_cast<int*>(copy.itemAt(0)), 9);
  EXPECT_EQ(*static_cast<int*>(copy.itemAt(1)), 3);
  copy.dispose();
}

TEST(SortedCollection, HasOneItemArrayForBothBranches) {
  TSortedNumbers list(5, 5);
  TCollection& persistent = list;
  TSortedPtrCollection& sorted = list;
  int five = 5, two = 2;
  persistent.addItem(&five);  // sorted insertion, through either branch
  sorted.addItem(&two);
  EXPECT_EQ(persistent.itemAt(0), &two);
  EXPECT_EQ(&persistent.slots, &sorted.slots);
  EXPECT_EQ(persistent.positionOf(&five), 1);
}

}  // namespace
