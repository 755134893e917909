#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <new>
#include <sstream>
#include <string>

#include "containers/disposable.h"
#include "objstream/damage_report.h"
#include "objstream/object_stream.h"
#include "platform/ending_error.h"
#include "testkit/testkit.h"

namespace {

// A registered class with a nested pointer, to damage its records. It owns
// the leaf it links to, so that what a failed read made is freed.
class TLeaf : public TDisposable, public TPersistent {
 public:
  TLeaf() = default;
  TLeaf(const TLeaf&) = delete;
  TLeaf& operator=(const TLeaf&) = delete;
  ~TLeaf() override { delete next; }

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

// Success when the call throws the damage of the stream checks for the
// condition, with the report a program ends on (status 3, at once).
::testing::AssertionResult damageIn(const std::function<void()>& call,
                                    const std::string& condition) {
  try {
    call();
  } catch (const TDataDamage& damage) {
    const std::string report = "Assertion failed: " + condition +
                               ", file tobjstrm, line " +
                               std::to_string(damage.line()) + "\n";
    if (damage.condition() == condition && damage.unit() == "tobjstrm" &&
        damage.line() > 0 && damage.report() == report &&
        damage.what() == report.substr(0, report.size() - 1) &&
        damage.status() == 3 && damage.endsAtOnce())
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "other damage: " << damage.what();
  }
  return ::testing::AssertionFailure() << "the damage went unnoticed";
}

// Reads one pointer; what it makes is deleted.
void readPointer(const std::string& bytes) {
  std::stringbuf buffer(bytes);
  TObjReader reader(&buffer);
  TLeaf* leaf = nullptr;
  reader >> leaf;
  delete leaf;
}

// A valid two-object stream: a leaf whose link is a second leaf.
std::string validRecord() {
  // Tag 2 opens a new object: '[', a length byte and the class name, the fields, then ']'. The
  // first leaf holds 7 and the nested one holds 8 with a null link, 23 bytes in all.
  return bytes("\x02[\x05TLeaf\x07\x00\x02[\x05TLeaf\x08\x00\x00]]");
}

TEST(DamagedStream, EveryDamageIsReportedWithItsCondition) {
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
    EXPECT_TRUE(damageIn([&] { readPointer(t.bytes); }, t.condition));
  }
}

// The read table's own index error.
TEST(DamagedStream, BackReferencesBeyondTheReadTableAreCollectionErrors) {
  for (const std::string& record :
       {bytes("\x01\x00\x00"),                         // into an empty table
        bytes("\x02[\x05TLeaf\x07\x00\x01\x01\x00]"),  // one past it
        bytes("\x02[\x05TLeaf\x07\x00\x01\xFF\xFF]")}) {
    EXPECT_THROW(readPointer(record), TCollectionError);
  }
}

TEST(DamagedStream, TheValidRecordReadsBack) {
  std::stringbuf buffer(validRecord());
  TObjReader reader(&buffer);
  TLeaf* leaf = nullptr;
  reader >> leaf;
  ASSERT_NE(leaf, nullptr);
  ASSERT_NE(leaf->next, nullptr);
  EXPECT_EQ(leaf->value, 7);
  EXPECT_EQ(leaf->next->value, 8);
  EXPECT_EQ(buffer.in_avail(), 0);
  delete leaf;
}

TEST(DamagedStream, TruncationAtEveryByteIsCaught) {
  const std::string whole = validRecord();
  // Cut at 0 is an empty stream; every other cut lands inside a record.
  for (std::size_t cut = 0; cut < whole.size(); ++cut) {
    SCOPED_TRACE(cut);
    EXPECT_THROW(readPointer(whole.substr(0, cut)), TDataDamage);
  }
}

TEST(DamagedStream, StringWithoutDestination) {
  std::stringbuf buffer("\x01x");
  TObjReader reader(&buffer);
  EXPECT_TRUE(damageIn([&] { reader.getString(nullptr, 10); }, "buf != 0"));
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

TEST(DamagedStream, AnObjectThatCannotBeMadeIsDamage) {
  std::stringbuf buffer(bytes("\x02[\x08TStarved]"));
  TObjReader reader(&buffer);
  EXPECT_TRUE(damageIn([&] { reader.getPointer(); }, "target != 0"));
}

TEST(DamagedStream, AProgramEndsOnItAtOnceAfterItsReport) {
  const std::string damaged = bytes("\x02[\x05TLeaf\x07\x00\x00)");
  std::string report;
  try {
    readPointer(damaged);
  } catch (const TDataDamage& damage) {
    report = damage.report();
  }
  ASSERT_FALSE(report.empty());
  testkit::ScopedTempDir dir;
  const std::string kept = dir.file("kept");
  const testkit::RunResult run = testkit::runInChild([&] {
    std::FILE* file = std::fopen(kept.c_str(), "wb");
    std::fputs("dropped", file);
    std::fputs("shown", stdout);
    runToEnd([&] {
      readPointer(damaged);
      return 0;
    });
  });
  EXPECT_EQ(run.exitCode, 3);
  // What the user was shown comes first; nothing else is flushed.
  EXPECT_EQ(run.out, "shown");
  EXPECT_EQ(run.err, report);
  EXPECT_EQ(testkit::readFile(kept), "");
}

}  // namespace
