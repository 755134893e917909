/*
 * Runs the file streams against real files in a temporary directory and compares statuses, values
 * read back and the bytes on disk. A small node class that can link to itself and others takes a
 * cyclic graph through the writer and the reader. The remaining tests cover modes, handles, seeks
 * and failures. Output may wait in the buffer, so a test closes or destroys its stream before it
 * checks the final contents of the file.
 */
#include "objstream/file_stream.h"

#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <set>
#include <string>

#include "containers/disposable.h"
#include "testkit/testkit.h"

namespace {

using testkit::fileExists;
using testkit::readFile;
using testkit::writeFile;

// A node of a graph that may share and cycle: a name and up to three links.
class TGraphNode : public TDisposable, public TPersistent {
 public:
  static TPersistent* createEmpty() { return new (std::nothrow) TGraphNode(); }
  static const TClassEntry classEntry;

  const char* className() const override { return "TGraphNode"; }
  // Reads in the order storeFields writes: the name, then three links. A link may load further
  // nodes recursively; one that leads back here resolves because loadObject numbers this node
  // before calling loadFields. The result must be the complete object's address, since operator>>
  // casts it from void* straight to the node type.
  void* loadFields(TObjReader& reader) override {
    char* text = reader.getNewString();
    if (text != nullptr) name = text;
    delete[] text;
    for (TGraphNode*& link : links) reader >> link;
    return this;
  }
  void storeFields(TObjWriter& writer) override {
    // The length byte limits names to 254 bytes; 255 would read back as the absent string.
    writer.putByte(static_cast<std::uint8_t>(name.size()));
    writer.putBlock(name.data(), name.size());
    for (TGraphNode* link : links) writer << link;
  }

  std::string name;
  TGraphNode* links[3] = {nullptr, nullptr, nullptr};
};

// TPersistent is the second base, so the reader needs this offset to get from that part to the
// complete object it keeps in its table.
const TClassEntry TGraphNode::classEntry("TGraphNode", &TGraphNode::createEmpty,
                                         persistentBaseOffset<TGraphNode>());

// Every node reachable from the root.
void collect(TGraphNode* node, std::set<TGraphNode*>& seen) {
  // The node is inserted before its links are followed, so a cycle ends at the second visit.
  if (node == nullptr || !seen.insert(node).second) return;
  for (TGraphNode* link : node->links) collect(link, seen);
}

TEST(ObjFileStream, GraphRoundTripKeepsSharingAndCycles) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("graph.bin");
  // root -> a, b, root; a -> b, a; b -> a
  TGraphNode root, a, b;
  root.name = "root";
  a.name = "a";
  b.name = "b";
  root.links[0] = &a;
  root.links[1] = &b;
  root.links[2] = &root;
  a.links[0] = &b;
  a.links[1] = &a;
  b.links[0] = &a;
  // Held by its base to test deletion through it. The base is virtual, so getting back to the
  // stream takes a dynamic_cast; a static_cast would not compile.
  TObjStreamBase* stream =
      new TObjFileStream(path.c_str(), 0, defaultProtection);
  ASSERT_EQ(stream->status(), 0);
  *dynamic_cast<TObjFileStream*>(stream) << &root << &a;
  // Has to come before the reader opens the file, since the destructor writes out what is still
  // pending.
  delete stream;

  TObjFileReader reader(path.c_str(), 0);
  ASSERT_EQ(reader.status(), 0);
  TGraphNode* root2 = nullptr;
  TGraphNode* a2 = nullptr;
  // Objects are numbered before their fields load, so root gets 0, a gets 1 and b gets 2, and the
  // other non-null links refer back to these.
  reader >> root2 >> a2;
  ASSERT_NE(root2, nullptr);
  EXPECT_EQ(root2->name, "root");
  TGraphNode* aCopy = root2->links[0];
  TGraphNode* bCopy = root2->links[1];
  ASSERT_NE(aCopy, nullptr);
  ASSERT_NE(bCopy, nullptr);
  EXPECT_EQ(aCopy->name, "a");
  EXPECT_EQ(bCopy->name, "b");
  EXPECT_EQ(root2->links[2], root2);
  EXPECT_EQ(aCopy->links[0], bCopy);
  EXPECT_EQ(aCopy->links[1], aCopy);
  EXPECT_EQ(aCopy->links[2], nullptr);
  EXPECT_EQ(bCopy->links[0], aCopy);
  EXPECT_EQ(a2, aCopy);  // a back reference, not a second copy
  // Zero, unlike -1 for an unknown size, shows that the two pointers used up the whole file.
  EXPECT_EQ(reader.bytesRemaining(), 0);
  std::set<TGraphNode*> nodes;
  collect(root2, nodes);
  EXPECT_EQ(nodes.size(), 3u);
  // The caller owns the loaded nodes. Going through the set deletes each one once, however many
  // links share it.
  for (TGraphNode* node : nodes) delete node;
}

TEST(ObjFileStream, ConstructorCreatesOrEmptiesAWriteOnlyFile) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("help.hlp");
  for (bool existing : {false, true}) {
    SCOPED_TRACE(existing);
    if (existing) writeFile(path, "previous contents");
    TObjFileStream stream(path.c_str(), 0x82, defaultProtection);
    EXPECT_EQ(stream.status(), 0);
    EXPECT_TRUE(fileExists(path));
    // Checked while the stream is still open: the emptying happens at the open, not at the close.
    EXPECT_EQ(readFile(path), "");
    stream.put32(0x01020304);
    EXPECT_EQ(stream.tellGet(), stream.tellPut());
    EXPECT_EQ(stream.tellPut(), 4);
    stream.seekGet(0);
    EXPECT_EQ(stream.getByte(), 255);  // write-only: end of data
    EXPECT_EQ(stream.get32(), 0u);
    EXPECT_EQ(stream.bytesRemaining(), 0);
    EXPECT_EQ(stream.status(), 0);
    stream.close();
    EXPECT_EQ(readFile(path), "\x04\x03\x02\x01");
  }
}

TEST(ObjFileStream, OpenWithModeZeroReadsAndWritesAndKeepsContents) {
  testkit::ScopedTempDir dir;
  const std::string existing = dir.file("old");
  writeFile(existing, "abcd");
  TObjFileStream stream;
  stream.open(existing.c_str(), 0);
  EXPECT_EQ(stream.status(), 0);
  EXPECT_EQ(stream.getByte(), 'a');
  stream.seekPut(2);
  stream.putByte('X');
  // Both sides share one position, now 3 after the write at 2; without this seek the read would
  // start at 'd'.
  stream.seekGet(0);
  EXPECT_EQ(stream.get32(), 0x64586261u);  // "abXd"
  stream.close();
  EXPECT_EQ(readFile(existing), "abXd");

  const std::string missing = dir.file("new");
  stream.open(missing.c_str(), 0);
  EXPECT_EQ(stream.status(), 0);
  EXPECT_TRUE(fileExists(missing));
}

TEST(ObjFileStream, StatusAfterOpenAttachAndClose) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("s");
  TObjFileStream stream;
  EXPECT_EQ(stream.status(), 0);
  stream.close();  // no file
  EXPECT_EQ(stream.status(), stFail);
  stream.open(path.c_str(), 0);
  EXPECT_EQ(stream.status(), 0);

  // The refused open below clears stEnd but not stHard, which resetStatus leaves standing.
  stream.addStatus(stHard | stEnd);
  stream.open(dir.file("other").c_str(), 0);  // already has a file
  EXPECT_EQ(stream.status(), stHard | stFail);
  // The refusal comes before the buffer tries the name, so no file is created.
  EXPECT_FALSE(fileExists(dir.file("other")));

  // Drops the earlier stFail, so the one expected next can only come from attachHandle.
  stream.resetStatus(stEnd);
  stream.attachHandle(0);  // already has a file: stFail is added
  EXPECT_EQ(stream.status(), stHard | stEnd | stFail);

  stream.putBlock("kept", 4);  // the first file is still the one in use
  stream.close();
  EXPECT_EQ(stream.status(), stHard);
  EXPECT_EQ(readFile(path), "kept");
}

TEST(ObjFileStream, FailedOpensAndAttachesSetBad) {
  testkit::ScopedTempDir dir;
  // The reader adds omIn without omOut, so a missing file is not created and the open fails.
  TObjFileReader reader(dir.file("missing").c_str(), 0);
  EXPECT_EQ(reader.status(), stBad);
  EXPECT_FALSE(reader);
  EXPECT_TRUE(reader.broken());
  EXPECT_EQ(reader.getByte(), 255);

  TObjFileWriter writer;
  writer.attachHandle(invalidFileHandle);
  EXPECT_EQ(writer.status(), stBad);
  writer.put32(7);  // dropped
  TObjFileStream fromHandle(invalidFileHandle);
  EXPECT_EQ(fromHandle.status(), stBad);
}

TEST(ObjFileStream, ClassBitsAreAddedToTheMode) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("bits");
  writeFile(path, "data");
  // The reader adds omIn: an existing file is read, not emptied.
  TObjFileReader reader(path.c_str(), 0);
  EXPECT_EQ(reader.getByte(), 'd');
  // The writer adds omOut: mode omAppend keeps the contents.
  {
    // The inner scope destroys the writer, and so completes the file, before the contents are
    // compared.
    TObjFileWriter writer(path.c_str(), omAppend);
    EXPECT_EQ(writer.status(), 0);
    writer.putByte('!');
  }
  EXPECT_EQ(readFile(path), "data!");
  TObjFileWriter writer;
  // The file exists by now, so omNoReplace makes the open fail.
  writer.open(path.c_str(), omNoReplace);
  EXPECT_EQ(writer.status(), stBad);
}

TEST(ObjFileStream, HandleConstructorsUseTheHandlesAccess) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("h");
  writeFile(path, "xyz");
  TFileOpenRequest request;
  request.read = true;
  // Declared before the stream so that it outlives it. Two bytes cannot hold the whole three-byte
  // file.
  char area[2];
  TObjFileStream stream(fileHandleOpen(path.c_str(), request), area,
                        sizeof area);
  EXPECT_EQ(stream.status(), 0);
  EXPECT_EQ(stream.getByte(), 'x');
  EXPECT_EQ(stream.get16(), 0x7A79u);
  stream.putByte('w');        // the handle is read-only: dropped
  stream.setBuffer(area, 1);  // the buffer has its area already
  EXPECT_EQ(stream.status(), stFail);
  stream.close();
  EXPECT_EQ(readFile(path), "xyz");
}

TEST(ObjFileStream, DeletingThroughTheBaseKeepsEveryByte) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("big");
  std::string expected;
  TObjStreamBase* base = nullptr;
  {
    auto* stream = new TObjFileStream(path.c_str(), 0x82);
    // Builds the expected bytes by hand, low byte first, to match put32: 5000 values make 20000
    // bytes.
    for (std::uint32_t i = 0; i < 5000; ++i) {
      stream->put32(i);
      for (int shift = 0; shift < 32; shift += 8) {
        expected += static_cast<char>(i >> shift);
      }
    }
    // A patch in place, as the compiler makes them, then back to the end.
    const std::int32_t end = stream->tellPut();
    // Value 1 fills bytes 4 to 7, so the patch replaces its upper half, with EF at 6 and BE at 7.
    // Without the seek back to the saved end, the last byte would land at 8.
    stream->seekPut(6);
    stream->put16(0xBEEF);
    stream->seekPut(end);
    stream->putByte(0x42);
    expected[6] = '\xEF';
    expected[7] = '\xBE';
    expected += '\x42';
    base = stream;
  }
  // Nothing has called close, so the destructor reached through the base must write the pending
  // bytes.
  delete base;
  EXPECT_EQ(readFile(path), expected);
}

TEST(ObjFileStream, LengthAfterASeekIncludesEverythingWritten) {
  testkit::ScopedTempDir dir;
  TObjFileStream stream(dir.file("len").c_str(), 0x82);
  stream.putBlock("0123456789", 10);
  stream.seekPut(0);
  // Asks the system for the length, which is 10 only if the seek wrote out the buffered bytes
  // first.
  EXPECT_EQ(fileHandleLength(stream.fileBuffer()->handle()), 10);
}

int failures = 0;
void countFailure(std::int32_t) {
  ++failures;
}

TEST(ObjFileStream, WriteFailureInTheDestructorIsReported) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // The counter outlives a single run, so it is cleared in case the test is repeated in one
  // process.
  failures = 0;
  auto* stream = new TObjFileStream("/dev/full", 0x82);
  stream->fileBuffer()->setWriteFailureHandler(countFailure);
  // On Linux, writes to /dev/full fail for lack of space. These four bytes can wait in the buffer
  // until the deletion tries to write them.
  stream->put32(1);
  EXPECT_EQ(stream->status(), 0);  // writes leave the status alone
  delete static_cast<TObjStreamBase*>(stream);
  EXPECT_EQ(failures, 1);
}

}  // namespace
