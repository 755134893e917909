/*
 * Feeds hand-written byte streams to the object reader and checks how each kind of damage ends.
 * Most tests read in a child process and compare its exit status and standard error with the
 * expected report. The others install a handler that throws, so the read can be left and examined
 * within the test. Handlers are process-wide, so each test that sets one puts the former state
 * back.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <sstream>
#include <string>

#include "containers/disposable.h"
#include "objstream/damage_report.h"
#include "objstream/object_stream.h"

namespace {

// A registered class with a nested pointer, to damage its records.
class TLeaf : public TDisposable, public TPersistent {
 public:
  static TPersistent* createEmpty() { return new (std::nothrow) TLeaf(); }
  static const TClassEntry classEntry;

  const char* className() const override { return "TLeaf"; }
  void* loadFields(TObjReader& reader) override {
    // The fields are read in the order storeFields writes them; the value takes two bytes, low
    // byte first.
    value = reader.get16();
    reader >> next;
    return this;
  }
  void storeFields(TObjWriter& writer) override {
    writer.put16(value);
    writer << next;
  }

  std::uint16_t value = 0;
  TLeaf* next = nullptr;
};

const TClassEntry TLeaf::classEntry("TLeaf", &TLeaf::createEmpty,
                                    persistentBaseOffset<TLeaf>());

// A string literal with its embedded zero bytes.
template <std::size_t N>
std::string bytes(const char (&literal)[N]) {
  // N counts the literal's closing zero, hence the minus one. Without an explicit length the
  // string would stop at the first embedded zero.
  return std::string(literal, N - 1);
}

// The whole report, as a pattern.
std::string reportFor(const std::string& condition) {
  std::string pattern = "^Assertion failed: ";
  for (char c : condition) {
    // Conditions such as "ch == '['" contain characters that a regular expression would take as
    // operators.
    if (std::string("[]()*+?.\\^$|{}").find(c) != std::string::npos) {
      pattern += '\\';
    }
    pattern += c;
  }
  // The line number is matched as digits only, so that edits to the reader's source do not break
  // the tests.
  return pattern + ", file tobjstrm, line [0-9]+\n$";
}

void readPointer(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  TObjReader reader(&buffer);
  reader.getPointer();
  // Reaching this point means the damage went unnoticed.
  std::exit(0);
}

// A valid two-object stream: a leaf whose link is a second leaf.
std::string validRecord() {
  // Tag 2 opens a new object: '[', a length byte and the class name, the fields, then ']'. The
  // first leaf holds 7 and the nested one holds 8 with a null link, 23 bytes in all.
  return bytes("\x02[\x05TLeaf\x07\x00\x02[\x05TLeaf\x08\x00\x00]]");
}

TEST(DamagedStreamDeathTest, EveryDamageEndsWithItsReportAndStatus3) {
  struct Case {
    const char* what;
    std::string bytes;
    const char* condition;
  };
  const Case cases[] = {
      {"wrong opener", bytes("\x02(\x05TLeaf\x07\x00\x00]"), "ch == '['"},
      {"wrong closer", bytes("\x02[\x05TLeaf\x07\x00\x00)"), "ch == ']'"},
      {"closer missing", bytes("\x02[\x05TLeaf\x07\x00\x00"), "ch == ']'"},
      {"unknown tag", bytes("\x03"), "tag == tagNewObject"},
      {"end of data for a tag", "", "tag == tagNewObject"},
      {"class name of 128 bytes",
       bytes("\x02[\x80") + std::string(128, 'T') + bytes("\x00]"),
       "name != 0"},
      {"absent class name", bytes("\x02[\xFF]"), "name != 0"},
      {"unknown class name", bytes("\x02[\x05TLeaX\x07\x00\x00]"),
       "entry != 0"},
      {"class name in another case", bytes("\x02[\x05tleaf\x07\x00\x00]"),
       "entry != 0"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    // The read runs in a child process, so its exit does not end the test run.
    EXPECT_EXIT(readPointer(t.bytes), ::testing::ExitedWithCode(3),
                reportFor(t.condition));
  }
}

// The read table's own index error: status 211 and no message.
TEST(DamagedStreamDeathTest,
     BackReferencesBeyondTheReadTableAreCollectionErrors) {
  // Tag 1 is followed by a two-byte index, low byte first, so 01 00 asks for entry 1 while the
  // only object read so far is entry 0.
  for (const std::string& record :
       {bytes("\x01\x00\x00"),                         // into an empty table
        bytes("\x02[\x05TLeaf\x07\x00\x01\x01\x00]"),  // one past it
        bytes("\x02[\x05TLeaf\x07\x00\x01\xFF\xFF]")}) {
    EXPECT_EXIT(readPointer(record), ::testing::ExitedWithCode(211), "^$");
  }
}

TEST(DamagedStreamDeathTest, TheValidRecordReadsBack) {
  std::stringbuf buffer(validRecord());
  TObjReader reader(&buffer);
  TLeaf* leaf = nullptr;
  reader >> leaf;
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(leaf->next, nullptr);
  EXPECT_EQ(leaf->value, 7);
  EXPECT_EQ(leaf->next->value, 8);
  // Nothing may be left over once the outer closer has been read.
  EXPECT_EQ(buffer.in_avail(), 0);
  // TLeaf has no destructor of its own that frees next, so the inner leaf goes first, while the
  // outer can still be read.
  delete leaf->next;
  delete leaf;
}

TEST(DamagedStreamDeathTest, TruncationAtEveryByteIsCaught) {
  const std::string whole = validRecord();
  // Cut at 0 is an empty stream; every other cut lands inside a record.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    // The check that fails depends on the cut, so no condition is matched: cut 0 fails at the tag,
    // cut 22 at the last closer.
    EXPECT_EXIT(readPointer(whole.substr(0, cut)), ::testing::ExitedWithCode(3),
                "^Assertion failed: .*tobjstrm");
  }
}

TEST(DamagedStreamDeathTest, StringWithoutDestination) {
  // One length byte and one character, so there is data to read and the null destination is what
  // fails.
  std::stringbuf buffer("\x01x");
  TObjReader reader(&buffer);
  EXPECT_EXIT(reader.getString(nullptr, 10), ::testing::ExitedWithCode(3),
              reportFor("buf != 0"));
}

// What a throwing handler was told.
struct TDamage {
  std::string condition;
  std::string unit;
};

[[noreturn]] void throwDamage(const char* condition, const char* unit, int) {
  throw TDamage{condition, unit};
}

TEST(DamagedStream, ADamageHandlerCanLeaveTheRead) {
  // The null result also shows that no earlier test left a handler installed.
  EXPECT_EQ(setDamageHandler(throwDamage), nullptr);
  std::stringbuf buffer(bytes("\x02[\x05TLeaf\x07\x00\x00)"));
  TObjReader reader(&buffer);
  try {
    reader.getPointer();
    ADD_FAILURE() << "the damage went unnoticed";
  } catch (const TDamage& damage) {
    EXPECT_EQ(damage.condition, "ch == ']'");
    EXPECT_EQ(damage.unit, "tobjstrm");
  }
  EXPECT_EQ(setDamageHandler(nullptr), throwDamage);
}

// A class whose factory finds no memory.
class TStarved : public TDisposable, public TPersistent {
 public:
  static TPersistent* createEmpty() { return nullptr; }
  static const TClassEntry classEntry;
  const char* className() const override { return "TStarved"; }
  void* loadFields(TObjReader&) override { return this; }
  void storeFields(TObjWriter&) override {}
};

// The offset is given as 0 because measuring it would call createEmpty, get null and end the
// process.
const TClassEntry TStarved::classEntry("TStarved", &TStarved::createEmpty, 0);

TEST(DamagedStream, AnObjectThatCannotBeMadeGoesToTheAllocationHandler) {
  struct TNoMemory {};
  const auto previous = setAllocationFailureHandler([] { throw TNoMemory{}; });
  std::stringbuf buffer(bytes("\x02[\x08TStarved]"));
  TObjReader reader(&buffer);
  EXPECT_THROW(reader.getPointer(), TNoMemory);
  // Left installed, this handler would turn the damage expected by the next test into an
  // exception.
  setAllocationFailureHandler(previous);
}

TEST(DamagedStreamDeathTest, WithoutAnAllocationHandlerItIsDamage) {
  EXPECT_EXIT(readPointer(bytes("\x02[\x08TStarved]")),
              ::testing::ExitedWithCode(3), reportFor("target != 0"));
}

}  // namespace
