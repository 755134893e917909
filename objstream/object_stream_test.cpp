/*
 * Checks the byte encoding of the object streams and their behaviour when read back, using
 * in-memory buffers. Values and object graphs go through a writer, the bytes are compared with
 * exact expected ones, and the same or handmade bytes are fed to a reader. The record tests rest
 * on numbering: writer and reader each number objects as their records begin, so an index written
 * on one side finds the same object on the other. Later tests cover status bits, the fatal error
 * for an unregistered class, and seeking.
 */
#include "objstream/object_stream.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <new>
#include <sstream>
#include <string>

#include "containers/disposable.h"
#include "platform/ending_error.h"
#include "testkit/testkit.h"

namespace {

using testkit::hex;

// A graph node for the record tests: a value and two links. TDisposable
// comes first, so its persistent part is not at the start of the object.
class TNode : public TDisposable, public TPersistent {
 public:
  // Returns null when memory runs out, which the reader's loadObject checks before using the
  // object.
  static TPersistent* createEmpty() { return new (std::nothrow) TNode(); }
  static const TClassEntry classEntry;

  const char* className() const override { return "TNode"; }
  void* loadFields(TObjReader& reader) override {
    // The order must match storeFields, because the fields carry no names or separators. A link
    // read here may itself be a whole nested record, so loading recurses through the graph.
    value = reader.get32();
    reader >> left >> right;
    return this;
  }
  void storeFields(TObjWriter& writer) override {
    writer.put32(value);
    writer << left << right;
  }

  std::uint32_t value = 0;
  TNode* left = nullptr;
  TNode* right = nullptr;
};

// The offset lets the reader step back from the TPersistent part to the start of the node; back
// references hand out that complete address.
const TClassEntry TNode::classEntry("TNode", &TNode::createEmpty,
                                    persistentBaseOffset<TNode>());

// A class that never registers.
class TStranger : public TDisposable, public TPersistent {
 public:
  // The registry has no entry under this name, so storeObject finds nothing and reports
  // errUnknownClass.
  const char* className() const override { return "TStranger"; }
  void* loadFields(TObjReader&) override { return this; }
  void storeFields(TObjWriter&) override {}
};

// The record of a node with the value and two null links.
std::string nodeRecord(std::uint8_t value) {
  // Explicit lengths keep the embedded zero bytes. The 14 bytes are the opener, length 5, five
  // letters, the value's low byte, its three zero high bytes, two null tags and the closer.
  return std::string("\x5B\x05TNode", 7) + static_cast<char>(value) +
         std::string("\0\0\0\0\0\x5D", 6);
}

// A writer on a fresh memory buffer; bytes() is what it wrote.
struct MemoryWriter {
  // Declared before the writer, which takes its address, so it is built first and destroyed last.
  std::stringbuf buffer;
  TObjWriter writer{&buffer};
  std::string bytes() const { return buffer.str(); }
};

// A reader over the given bytes.
struct MemoryReader {
  explicit MemoryReader(const std::string& bytes) : buffer(bytes) {}
  // Must stay ahead of the reader, which is built on its address.
  std::stringbuf buffer;
  TObjReader reader{&buffer};
};

TEST(ObjectStreamEncoding, PrimitivesAreLittleEndianWithFixedWidths) {
  struct Case {
    void (*write)(TObjWriter&);
    const char* expected;
  };
  // Worked values: 258 is 0x0102 and gives 02 01; the long keeps only 0x3456789A; -2.5 has the
  // bits 0xC004000000000000, whose low half goes out first.
  const Case cases[] = {
      {[](TObjWriter& w) { w.put16(258); }, "02 01"},
      {[](TObjWriter& w) { w.put16(0xFFFF); }, "FF FF"},
      {[](TObjWriter& w) { w.put32(12); }, "0C 00 00 00"},
      {[](TObjWriter& w) { w << -1; }, "FF FF FF FF"},
      {[](TObjWriter& w) { w << short{-2}; }, "FE FF"},
      {[](TObjWriter& w) { w << static_cast<long>(0x123456789ALL); },
       "9A 78 56 34"},
      {[](TObjWriter& w) { w << 'A' << static_cast<unsigned char>(200); },
       "41 C8"},
      {[](TObjWriter& w) { w.putByte(0x1FF & 0xFF); }, "FF"},
      {[](TObjWriter& w) { w.putFloat(1.0f); }, "00 00 80 3F"},
      {[](TObjWriter& w) { w.putDouble(-2.5); }, "00 00 00 00 00 00 04 C0"},
      {[](TObjWriter& w) { w.putBlock("ab\0c", 4); }, "61 62 00 63"},
      {[](TObjWriter& w) { w.putString("THelpTopic"); },
       "0A 54 48 65 6C 70 54 6F 70 69 63"},
      {[](TObjWriter& w) { w.putString(""); }, "00"},
      {[](TObjWriter& w) { w.putString(nullptr); }, "FF"},
  };
  for (const Case& t : cases) {
    // A fresh writer for each case keeps earlier bytes and status bits out of the comparison.
    MemoryWriter out;
    t.write(out.writer);
    EXPECT_EQ(hex(out.bytes()), t.expected);
    EXPECT_EQ(out.writer.status(), 0);
  }
}

TEST(ObjectStreamEncoding, PrimitivesReadBack) {
  MemoryWriter out;
  out.writer.put16(0xFFFF).put32(0xFFFFFFFFu).putFloat(0.15625f);
  out.writer.putDouble(1e300).putByte(7);
  out.writer << short{-300} << -5 << -6L;
  MemoryReader in(out.bytes());
  EXPECT_EQ(in.reader.get16(), 65535);
  EXPECT_EQ(in.reader.get32(), 0xFFFFFFFFu);
  EXPECT_EQ(in.reader.getFloat(), 0.15625f);
  EXPECT_EQ(in.reader.getDouble(), 1e300);
  EXPECT_EQ(in.reader.getByte(), 7);
  short s = 0;
  int i = 0;
  long l = 0;
  in.reader >> s >> i >> l;
  EXPECT_EQ(s, -300);
  EXPECT_EQ(i, -5);
  EXPECT_EQ(l, -6);
}

TEST(ObjectStreamEncoding, MissingBytesReadAsZeroAndStatusStays) {
  MemoryReader in(std::string("\x01\x02\x03", 3));
  // Three bytes are there for a four-byte read; the absent top byte counts as zero, giving
  // 0x00030201.
  EXPECT_EQ(in.reader.get32(), 0x030201u);
  // A single byte read at the end gives 255, unlike the wider reads below, which give zero. The
  // status reports neither, so a caller cannot detect the end from it.
  EXPECT_EQ(in.reader.getByte(), 255);
  EXPECT_EQ(in.reader.get16(), 0);
  char block[4] = {'x', 'x', 'x', 'x'};
  in.reader.getBlock(block, sizeof block);
  EXPECT_EQ(std::string(block, 4), std::string(4, '\0'));
  EXPECT_EQ(in.reader.getDouble(), 0.0);
  EXPECT_EQ(in.reader.status(), 0);
}

TEST(ObjectStreamStrings, LongestStringFitsOnlyAWideEnoughDestination) {
  const std::string text(254, 'x');
  MemoryWriter out;
  out.writer.putString(text.c_str());
  ASSERT_EQ(out.bytes().size(), 255u);
  EXPECT_EQ(out.bytes()[0], '\xFE');

  MemoryReader wide(out.bytes());
  // 254 characters and the terminator need exactly 255 bytes.
  char room[255];
  EXPECT_EQ(wide.reader.getString(room, sizeof room), room);
  EXPECT_EQ(std::string(room), text);

  MemoryReader narrow(out.bytes());
  char small[254];
  // One byte less is refused, since 254 exceeds 254 - 1. The length byte is already consumed by
  // then, but the text is not, so the caller is left in front of the text.
  EXPECT_EQ(narrow.reader.getString(small, sizeof small), nullptr);
  EXPECT_EQ(narrow.reader.tellGet(), 1);  // just after the length byte
}

TEST(ObjectStreamStrings, TooLongTextIsRefusedWithFail) {
  const std::string text(255, 'y');
  MemoryWriter out;
  out.writer.putString(text.c_str());
  // The length is checked before anything is written, because a length byte of 255 means the
  // absent string.
  EXPECT_EQ(out.bytes(), "");
  EXPECT_EQ(out.writer.status(), stFail);
}

TEST(ObjectStreamStrings, DestinationOf128TakesLengthsUpTo127) {
  for (int length : {0, 1, 127, 128, 200, 254, 255}) {
    std::string bytes(1, static_cast<char>(length));
    // For 255 the length byte stands alone; getString refuses it on size before it would read any
    // text.
    if (length != 255)
      bytes += std::string(static_cast<std::size_t>(length), 'n');
    MemoryReader in(bytes);
    char name[128];
    const bool accepted = in.reader.getString(name, sizeof name) != nullptr;
    EXPECT_EQ(accepted, length <= 127) << length;
    if (accepted) {
      EXPECT_EQ(std::strlen(name), static_cast<std::size_t>(length));
    }
  }
}

TEST(ObjectStreamStrings, NewStringsAndTheAbsentString) {
  // The literal is split because a, b and c are hex digits and would otherwise extend the \x03
  // escape. The length 6 keeps the leading zero byte.
  MemoryReader in(
      std::string("\x00\xFF\x03"
                  "abc",
                  6));
  char* empty = in.reader.getNewString();
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(in.reader.getNewString(), nullptr);
  char* abc = in.reader.getNewString();
  ASSERT_NE(abc, nullptr);
  EXPECT_STREQ(abc, "abc");
  // Strings from getNewString belong to the caller and were allocated as arrays.
  delete[] empty;
  delete[] abc;
  // A truncated text is completed with zero bytes, never read beyond.
  MemoryReader cut(
      std::string("\x05"
                  "ab",
                  3));
  // Length 5 is announced but two bytes follow; getBlock fills the other three with zeros.
  char* partial = cut.reader.getNewString();
  ASSERT_NE(partial, nullptr);
  EXPECT_EQ(std::string(partial, 5), std::string("ab\0\0\0", 5));
  delete[] partial;
}

TEST(ObjectStreamStatus, BitRules) {
  std::stringbuf buffer;
  TObjWriter stream(&buffer);
  EXPECT_TRUE(stream.isGood());
  stream.addStatus(stHard);
  // The hard bit survives a reset; only attaching a buffer clears it, as shown below.
  stream.resetStatus();
  EXPECT_EQ(stream.status(), stHard);
  // Only the low eight bits are kept, so 0x1FF becomes 0xFF.
  stream.resetStatus(0x1FF);
  EXPECT_EQ(stream.status(), 0xFF);
  stream.attachBuffer(&buffer);
  EXPECT_EQ(stream.status(), 0);

  stream.addStatus(stFail);
  EXPECT_FALSE(stream);
  EXPECT_TRUE(!stream);
  EXPECT_TRUE(stream.failed());
  EXPECT_FALSE(stream.broken());
  // Reaching the end makes isGood false but leaves the stream true in a condition; a fail or bad
  // bit makes it false.
  stream.resetStatus(stEnd);
  EXPECT_TRUE(stream);
  EXPECT_TRUE(stream.atEnd());
  EXPECT_FALSE(stream.isGood());
  stream.addStatus(stBad);
  EXPECT_TRUE(stream.broken());
  EXPECT_FALSE(stream);
}

TEST(ObjectRecords, NullPointerIsOneByte) {
  MemoryWriter out;
  out.writer << static_cast<TNode*>(nullptr);
  EXPECT_EQ(hex(out.bytes()), "00");
  MemoryReader in(out.bytes());
  TNode sentinel;
  // Starts non-null so that the check proves the reader stored null.
  TNode* node = &sentinel;
  in.reader >> node;
  EXPECT_EQ(node, nullptr);
}

TEST(ObjectRecords, SameObjectTwiceGivesABackReference) {
  TNode node;
  node.value = 9;
  MemoryWriter out;
  out.writer << &node << &node;
  EXPECT_EQ(out.bytes(), "\x02" + nodeRecord(9) + std::string("\x01\0\0", 3));

  MemoryReader in(out.bytes());
  TNode* first = nullptr;
  TNode* second = nullptr;
  in.reader >> first >> second;
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first, second);
  EXPECT_EQ(first->value, 9u);
  // Both pointers name one object, so it is deleted once.
  delete first;
}

// The second record's entry is refused by the table (and freed: the
// sanitized run finds a leak otherwise); the first keeps its index.
TEST(ObjectRecords, AnObjectWrittenTwiceAsARecordKeepsItsFirstIndex) {
  TNode node;
  node.value = 9;
  MemoryWriter out;
  // Unlike putPointer, putObject does not look the object up first, so both calls write a full
  // record.
  out.writer.putObject(node);
  out.writer.putObject(node);
  out.writer << &node;
  EXPECT_EQ(out.bytes(),
            nodeRecord(9) + nodeRecord(9) + std::string("\x01\0\0", 3));
}

TEST(ObjectRecords, SelfReferenceIsABackReferenceToIndexZero) {
  TNode node;
  node.value = 1;
  node.left = &node;
  MemoryWriter out;
  out.writer << &node;
  // The node is numbered before its fields are written, so its left link already finds index 0 and
  // becomes 01 00 00. The reader also registers the object before loading its fields, which lets
  // the link resolve.
  EXPECT_EQ(hex(out.bytes()),
            "02 5B 05 54 4E 6F 64 65 01 00 00 00 01 00 00 00 5D");
  MemoryReader in(out.bytes());
  TNode* back = nullptr;
  in.reader >> back;
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->left, back);
  EXPECT_EQ(back->right, nullptr);
  delete back;
}

TEST(ObjectRecords, ObjectsAreNumberedInTheOrderTheirRecordsBegin) {
  TNode a, b, c;
  a.left = &b;
  a.right = &c;
  MemoryWriter out;
  out.writer << &a;
  const std::size_t recordEnd = out.bytes().size();
  out.writer << &c << &b << &a;
  // Writing a starts its record as index 0, then its links start b as 1 and c as 2; the references
  // to c, b and a therefore carry 2, 1 and 0.
  EXPECT_EQ(hex(out.bytes().substr(recordEnd)), "01 02 00 01 01 00 01 00 00");
}

TEST(ObjectRecords, SeekPutStartsAFreshSegment) {
  TNode node;
  MemoryWriter out;
  out.writer << &node;
  const std::int32_t end = out.writer.tellPut();
  out.writer.seekPut(end);  // the same position still empties the table
  out.writer << &node << &node;
  const std::string record = "\x02" + nodeRecord(0);
  EXPECT_EQ(out.bytes(), record + record + std::string("\x01\0\0", 3));
}

TEST(ObjectRecords, BackReferencesAfterSeekGetMeanObjectsReadSinceThen) {
  const std::string bytes = "\x02" + nodeRecord(1) + "\x02" + nodeRecord(2) +
                            std::string("\x01\0\0", 3);
  MemoryReader in(bytes);
  TNode* first = nullptr;
  in.reader >> first;
  // Seeking to the current position moves nothing but empties the read table, so index 0 next
  // means the second node. The first node is not freed by this and stays the test's to delete.
  in.reader.seekGet(in.reader.tellGet());
  TNode* second = nullptr;
  TNode* again = nullptr;
  in.reader >> second >> again;
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->value, 2u);
  EXPECT_EQ(again, second);
  delete first;
  delete second;
}

TEST(ObjectRecords, GetObjectFillsAnExistingObjectAndNumbersIt) {
  MemoryReader in(nodeRecord(5) + std::string("\x01\0\0", 3));
  TNode target;
  // The caller's object is filled in place and takes index 0; the reader neither creates nor owns
  // it.
  EXPECT_EQ(in.reader.getObject(target), &target);
  EXPECT_EQ(target.value, 5u);
  TNode* back = nullptr;
  in.reader >> back;
  EXPECT_EQ(back, &target);
}

TEST(ObjectRecords, PutObjectWritesARecordWithoutTag) {
  TNode node;
  node.value = 3;
  MemoryWriter out;
  out.writer.putObject(node);
  EXPECT_EQ(out.bytes(), nodeRecord(3));
}

TEST(ObjectRecords, AnUnregisteredClassIsAFatalStreamError) {
  TStranger stranger;
  MemoryWriter out;
  try {
    out.writer << &stranger;
    ADD_FAILURE() << "the write went through";
  } catch (const TStreamFatal& fatal) {
    EXPECT_EQ(fatal.code(), errUnknownClass);
    // The error carries the address of the TPersistent part, which differs from the start of the
    // object, hence the cast.
    EXPECT_EQ(fatal.object(), static_cast<TPersistent*>(&stranger));
    EXPECT_EQ(fatal.status(), 3);
    EXPECT_TRUE(fatal.endsAtOnce());
    EXPECT_EQ(fatal.report(), "");
  }
}

TEST(ObjectRecords, AProgramEndsOnAFatalErrorAtOnceWithoutAMessage) {
  // Runs in a child process because the fatal error ends the process it happens in.
  const testkit::RunResult run = testkit::runInChild([] {
    std::fputs("dropped", stdout);
    runToEnd([] {
      TStranger stranger;
      MemoryWriter out;
      out.writer << &stranger;
      return 0;
    });
  });
  // Nothing is flushed, not even standard output.
  EXPECT_TRUE(testkit::endedWith(run, 3, ""));
}

TEST(ObjectStreamPositions, SeeksMoveBothSidesOfAMemoryBuffer) {
  std::stringbuf buffer;
  TObjReadWriter stream(&buffer);
  stream.putBlock("abcdef", 6);
  EXPECT_EQ(stream.tellPut(), 6);
  // 6 - 4 puts both the output and the input side at 2.
  stream.seekPut(-4, sdCurrent);
  EXPECT_EQ(stream.tellPut(), 2);
  EXPECT_EQ(stream.tellGet(), 2);
  EXPECT_EQ(stream.getByte(), 'c');
  stream.seekGet(-1, sdEnd);
  EXPECT_EQ(stream.getByte(), 'f');
  stream.seekPut(1);
  // The low byte 0x58 (X) goes to position 1 and 0x59 (Y) to position 2, overwriting b and c.
  stream.put16(0x5958);
  EXPECT_EQ(buffer.str(), "aXYdef");
}

TEST(ObjectStreamPositions, BytesRemainingOfAMemoryBuffer) {
  MemoryReader in("abcde");
  EXPECT_EQ(in.reader.bytesRemaining(), 5);
  in.reader.get16();
  EXPECT_EQ(in.reader.bytesRemaining(), 3);
  in.reader.get32();
  // At its end a memory buffer says 0, which is also what a buffer that
  // cannot tell says.
  EXPECT_EQ(in.reader.bytesRemaining(), -1);
}

}  // namespace
