#include "translate/name_table.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "objstream/object_stream.h"
#include "testkit/compile_stop.h"
#include "testkit/testkit.h"
#include "translate/compilation.h"
#include "translate/compile_loop.h"
#include "translate/name_scan.h"

namespace {

class NameTableTest : public ::testing::Test {
 protected:
  TCompilation compilation;

  static std::vector<std::string> tableOrder() {
    std::vector<std::string> names;
    names.reserve(static_cast<std::size_t>(nameTable().itemCount));
    for (std::int32_t i = 0; i < nameTable().itemCount; ++i)
      names.push_back(static_cast<TNameEntry*>(nameTable().itemAt(i))->name);
    return names;
  }
};

// A help stream in memory.
struct MemoryHelp {
  std::stringbuf bytes;
  TObjReadWriter stream{&bytes};
};

TEST_F(NameTableTest, KeepsNamesInByteOrder) {
  for (const char* name : {"foo", "Foo", "B", "a", "Topic2", "Topic10", "ab",
                           "abc", "\xe9t\xe9", "foo"})
    lookUpName(name);
  EXPECT_EQ(tableOrder(),
            (std::vector<std::string>{"B", "Foo", "Topic10", "Topic2", "a",
                                      "ab", "abc", "foo", "\xe9t\xe9"}));
  EXPECT_EQ(&lookUpName("Foo"), &lookUpName("Foo"));
  EXPECT_NE(&lookUpName("Foo"), &lookUpName("foo"));
  EXPECT_FALSE(lookUpName("Foo").defined);
}

// Names alike in their first eight bytes, one the start of another, and
// bytes of zero and above 127 keep the byte order.
TEST_F(NameTableTest, KeepsLongNamesThatShareTheirStartInByteOrder) {
  std::vector<std::string> names{
      "Topic000012",   "Topic000003", "Topic0000", "Topic000", "Topic00000",
      "Topic0000\xff", "Topic",       "\xff",      "\x7f",     "ab",
      "abcdefgh",      "a\xffz",      "b"};
  for (const std::string_view withZero :
       {std::string_view("ab\0", 3), std::string_view("ab\0c", 4),
        std::string_view("abcdefgh\0", 9)})
    names.emplace_back(withZero);
  for (const std::string& name : names) lookUpName(name);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(tableOrder(), names);
}

TEST_F(NameTableTest, PatchesEveryPlaceholderWhenTheNameIsDefined) {
  MemoryHelp help;
  help.stream.put16(0x2211);
  writeLinkTarget("B", help.stream);
  writeLinkTarget("B", help.stream);
  writeLinkTarget("C", help.stream);
  help.stream.putByte(0x33);
  EXPECT_EQ(testkit::hex(help.bytes.str()), "11 22 FF FF FF FF FF FF 33");

  defineName("B", 7, help.stream);
  EXPECT_EQ(testkit::hex(help.bytes.str()), "11 22 07 00 07 00 FF FF 33");
  // Writing goes on where it was.
  EXPECT_EQ(help.stream.tellPut(), 9);
  EXPECT_TRUE(lookUpName("B").defined);
  EXPECT_EQ(lookUpName("B").context, 7);
  EXPECT_EQ(lookUpName("B").patchSites, noSite);

  // A defined name is written directly, without a patch site.
  writeLinkTarget("B", help.stream);
  EXPECT_EQ(testkit::hex(help.bytes.str()), "11 22 07 00 07 00 FF FF 33 07 00");
  EXPECT_NE(lookUpName("C").patchSites, noSite);
}

// Sites go seven to a record: counts on both sides of a record's end, with
// the names' links interleaved, and records reused once a name is defined.
TEST_F(NameTableTest, PatchesManySitesPerNameAndReusesTheirRecords) {
  MemoryHelp help;
  const char* const names[] = {"A", "B", "C", "D", "E"};
  const int counts[] = {1, 7, 8, 15, 20};
  std::string expected;
  for (int round = 0; round < 20; ++round) {
    for (int n = 0; n < 5; ++n) {
      if (round >= counts[n]) continue;
      writeLinkTarget(names[n], help.stream);
      expected += static_cast<char>(n + 1);
      expected += '\0';
    }
  }
  for (std::uint16_t n = 0; n < 5; ++n)
    defineName(names[n], static_cast<std::uint16_t>(n + 1), help.stream);
  EXPECT_EQ(help.bytes.str(), expected);
  // The freed records serve the sites of later names.
  for (int i = 0; i < 30; ++i) writeLinkTarget("F", help.stream);
  defineName("F", 0x0A0B, help.stream);
  std::string later;
  for (int i = 0; i < 30; ++i) later += "\x0b\x0a";
  EXPECT_EQ(help.bytes.str(), expected + later);
}

// More sites than wait to be noted together, with no name defined in
// between, are all patched.
TEST_F(NameTableTest, PatchesEverySiteOfAManyLinkRun) {
  MemoryHelp help;
  for (int i = 0; i < 2500; ++i)
    writeLinkTarget(i % 3 == 0 ? "A" : "B", help.stream);
  defineName("A", 0x0101, help.stream);
  defineName("B", 0x0202, help.stream);
  std::string expected;
  for (int i = 0; i < 2500; ++i)
    expected += i % 3 == 0 ? "\x01\x01" : "\x02\x02";
  EXPECT_EQ(help.bytes.str(), expected);
}

// Links to names the scan of the source found carry the scanned number at
// once. Where the compilation then disagrees (the source changed between
// the passes), the sites still get the right value: the defined number, or
// the placeholder when the name is never defined.
TEST_F(NameTableTest, ScannedNumbersAreCheckedWhenTheNamesAreDefined) {
  TNameScan scan;
  scan.note("same", 7);
  scan.note("other", 5);
  scan.note("never", 9);
  compilation.nameScan = &scan;
  MemoryHelp help;
  for (const char* name : {"same", "other", "never", "unscanned", "same"})
    writeLinkTarget(name, help.stream);
  EXPECT_EQ(testkit::hex(help.bytes.str()), "07 00 05 00 09 00 FF FF 07 00");
  defineName("same", 7, help.stream);
  defineName("other", 6, help.stream);
  defineName("unscanned", 8, help.stream);
  restoreUnresolved(help.stream);
  compilation.nameScan = nullptr;
  EXPECT_EQ(testkit::hex(help.bytes.str()), "07 00 06 00 FF FF 08 00 07 00");
  EXPECT_EQ(help.stream.tellPut(), 10);
}

TEST_F(NameTableTest, DefiningAnUnreferencedNameWritesNothing) {
  MemoryHelp help;
  help.stream.put32(0x44332211);
  defineName("A", 65535, help.stream);
  EXPECT_EQ(testkit::hex(help.bytes.str()), "11 22 33 44");
  EXPECT_EQ(help.stream.tellPut(), 4);
  writeLinkTarget("A", help.stream);
  EXPECT_EQ(testkit::hex(help.bytes.str()), "11 22 33 44 FF FF");
}

TEST_F(NameTableTest, TheTargetOfTheNoteWithTheLinkIndex) {
  MemoryHelp help;
  defineName("one", 1, help.stream);
  defineName("two", 2, help.stream);
  linkNotes.clear();
  noteLink("two", 1, 1, linkNotes);
  noteLink("one", 2, 1, linkNotes);
  noteLink("three", 3, 1, linkNotes);
  for (int index : {0, 1, 2, 0})
    help.stream.put16(noteTargetAt(index, help.stream.tellPut()));
  EXPECT_EQ(testkit::hex(help.bytes.str()), "02 00 01 00 FF FF 02 00");
  linkNotes.clear();
}

// Looked up ahead, in batches, the notes give what a lookup of their own
// would give.
TEST_F(NameTableTest, LinkTargetsLookedUpAheadWriteTheSameTargets) {
  MemoryHelp help;
  for (int i = 0; i < 40; i += 2)
    defineName("N" + std::to_string(i), static_cast<std::uint16_t>(100 + i),
               help.stream);
  linkNotes.clear();
  for (int i = 79; i >= 0; --i)
    noteLink("N" + std::to_string(i % 45), i, 1, linkNotes);
  lookUpLinkTargets(linkNotes);
  for (int index = 0; index < 80; ++index) {
    ASSERT_LT(static_cast<std::size_t>(index), linkNotes.targets.size());
    EXPECT_EQ(linkNotes.targets[static_cast<std::size_t>(index)]->name,
              linkNotes.noteAt(index)->target);
  }
  for (int index = 0; index < 80; ++index)
    help.stream.put16(noteTargetAt(index, help.stream.tellPut()));
  std::string expected;
  for (int i = 79; i >= 0; --i) {
    const int n = i % 45;
    const bool defined = n < 40 && n % 2 == 0;
    const int value = defined ? 100 + n : 0xFFFF;
    expected += static_cast<char>(value & 0xFF);
    expected += static_cast<char>(value >> 8);
  }
  EXPECT_EQ(help.bytes.str(), expected);
  linkNotes.clear();
}

TEST_F(NameTableTest, RedefinitionEndsTheRun) {
  MemoryHelp help;
  defineName("A", 3, help.stream);
  EXPECT_TRUE(testkit::stopsWith([&] { defineName("A", 4, help.stream); },
                                 "Redefinition of A", 0));
}

TEST_F(NameTableTest, MoreNamesThanACollectionHoldsEndTheRun) {
  for (int i = 0; i < collectionCapacityLimit; ++i)
    lookUpName("n" + std::to_string(i));
  EXPECT_EQ(nameTable().itemCount, collectionCapacityLimit);
  // Names already in the table are still found.
  EXPECT_EQ(lookUpName("n0").name, "n0");
  EXPECT_TRUE(testkit::stopsWith([] { lookUpName("one more"); },
                                 "Too many topic names", 0));
}

}  // namespace
