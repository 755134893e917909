#include "objstream/file_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "testkit/testkit.h"

namespace {

using testkit::fileExists;
using testkit::readFile;
using testkit::writeFile;

// Writes the text through the buffer.
void put(TFileBuffer& buffer, const std::string& text) {
  buffer.sputn(text.data(), static_cast<std::streamsize>(text.size()));
}

// Reads what the buffer yields up to end of data.
std::string drain(TFileBuffer& buffer) {
  std::string text;
  for (int c = buffer.sbumpc(); c != EOF; c = buffer.sbumpc()) {
    text += static_cast<char>(c);
  }
  return text;
}

TEST(FileBufferOpen, ModeTable) {
  // For each mode, on a missing and on an existing file holding "old":
  // whether the open succeeds, then the file after writing "new" and
  // closing ("-" for no file), and what could be read first.
  struct Case {
    int mode;
    bool existing;
    bool opens;
    const char* after;
    const char* readFirst;
  };
  const Case cases[] = {
      {0, true, false, "old", ""},  // neither side
      {omBinary, true, false, "old", ""},
      {omIn, false, false, "-", ""},     // reading a missing file
      {omIn, true, true, "old", "old"},  // writes dropped
      {omIn | omAtEnd, true, true, "old", ""},
      {omOut, false, true, "new", ""},
      {omOut, true, true, "new", ""},  // emptied
      {omOut | omAtEnd, true, true, "oldnew", ""},
      {omAppend, true, true, "oldnew", ""},  // implies omOut
      {omOut | omNoCreate, false, false, "-", ""},
      {omOut | omNoCreate, true, true, "new", ""},
      {omOut | omNoReplace, true, false, "old", ""},
      {omOut | omNoReplace, false, true, "new", ""},
      {omOut | omNoCreate | omNoReplace, true, false, "old", ""},
      {omIn | omOut, false, true, "new", ""},
      {omIn | omOut, true, true, "oldnew", "old"},  // read, then write on
      {omIn | omOut | omTruncate, true, true, "new", ""},
      {omIn | omOut | omAtEnd, true, true, "oldnew", ""},
      {omIn | omOut | omNoCreate, false, false, "-", ""},
      {omIn | omOut | omNoReplace, true, false, "old", ""},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.mode);
    testkit::ScopedTempDir dir;
    const std::string path = dir.file("f.bin");
    if (t.existing) writeFile(path, "old");
    TFileBuffer buffer;
    ASSERT_EQ(buffer.open(path.c_str(), t.mode, defaultProtection), t.opens);
    if (t.opens) {
      EXPECT_EQ(drain(buffer), t.readFirst);
      put(buffer, "new");
      EXPECT_TRUE(buffer.close());
    }
    EXPECT_EQ(fileExists(path) ? readFile(path) : "-", t.after);
  }
}

TEST(FileBufferOpen, CreatedFilesFollowTheUmask) {
  const mode_t saved = umask(022);
  testkit::ScopedTempDir dir;
  // protection => permissions of the created file
  struct Case {
    int protection;
    std::filesystem::perms expected;
  };
  using std::filesystem::perms;
  const Case cases[] = {
      {defaultProtection, perms::owner_read | perms::owner_write |
                              perms::group_read | perms::others_read},
      {0, perms::owner_read | perms::owner_write | perms::group_read |
              perms::others_read},
      {readOnlyProtection,
       perms::owner_read | perms::group_read | perms::others_read},
  };
  int n = 0;
  for (const Case& t : cases) {
    const std::string path = dir.file("p" + std::to_string(n++));
    TFileBuffer buffer;
    ASSERT_TRUE(buffer.open(path.c_str(), omOut, t.protection));
    buffer.close();
    EXPECT_EQ(std::filesystem::status(path).permissions(), t.expected)
        << t.protection;
  }
  umask(saved);
}

TEST(FileBufferOpen, DirectoryAndSecondOpenAreRefused) {
  testkit::ScopedTempDir dir;
  TFileBuffer buffer;
  EXPECT_FALSE(buffer.open(dir.path().c_str(), omIn, defaultProtection));
  ASSERT_TRUE(buffer.open(dir.file("a").c_str(), omOut, defaultProtection));
  EXPECT_FALSE(buffer.open(dir.file("b").c_str(), omOut, defaultProtection));
  EXPECT_FALSE(fileExists(dir.file("b")));
  EXPECT_TRUE(buffer.close());
  EXPECT_FALSE(buffer.close());
}

TEST(FileBuffer, OnePositionForReadingAndWriting) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("rw");
  writeFile(path, "abcdefgh");
  TFileBuffer buffer;
  ASSERT_TRUE(buffer.open(path.c_str(), omIn | omOut, defaultProtection));
  EXPECT_EQ(buffer.sbumpc(), 'a');
  EXPECT_EQ(buffer.sbumpc(), 'b');
  put(buffer, "XY");  // overwrites c and d
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 4);
  EXPECT_EQ(buffer.sbumpc(), 'e');
  buffer.pubseekpos(1);
  EXPECT_EQ(buffer.sbumpc(), 'b');
  buffer.pubseekoff(-1, std::ios_base::end);
  put(buffer, "Z!");
  EXPECT_TRUE(buffer.close());
  EXPECT_EQ(readFile(path), "abXYefgZ!");
}

TEST(FileBuffer, SeekHandsPendingOutputToTheFile) {
  testkit::ScopedTempDir dir;
  TFileBuffer buffer;
  ASSERT_TRUE(buffer.open(dir.file("s").c_str(), omOut, defaultProtection));
  put(buffer, std::string(100, 'x'));
  EXPECT_EQ(fileHandleLength(buffer.handle()), 0);  // still buffered
  buffer.pubseekpos(10);
  EXPECT_EQ(fileHandleLength(buffer.handle()), 100);
  put(buffer, "PQ");
  buffer.pubseekpos(100);
  put(buffer, "end");
  buffer.pubseekpos(0);
  EXPECT_EQ(fileHandleLength(buffer.handle()), 103);
  buffer.close();
  std::string expected(100, 'x');
  expected.replace(10, 2, "PQ");
  EXPECT_EQ(readFile(dir.file("s")), expected + "end");
}

// Asking for the position, or seeking to where it already is, leaves the
// output buffered; the next seek that moves still hands all of it over.
TEST(FileBuffer, TellAndSeekInPlaceKeepOutputBuffered) {
  testkit::ScopedTempDir dir;
  TFileBuffer buffer;
  ASSERT_TRUE(buffer.open(dir.file("t").c_str(), omOut, defaultProtection));
  put(buffer, std::string(100, 'x'));
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::out), 100);
  EXPECT_EQ(buffer.pubseekpos(100), 100);
  EXPECT_EQ(fileHandleLength(buffer.handle()), 0);
  put(buffer, "end");
  EXPECT_EQ(buffer.pubseekoff(0, std::ios_base::cur, std::ios_base::in), 103);
  buffer.pubseekpos(4);
  EXPECT_EQ(fileHandleLength(buffer.handle()), 103);
  put(buffer, "PQ");
  buffer.pubseekpos(103);
  put(buffer, "!");
  EXPECT_TRUE(buffer.close());
  EXPECT_EQ(readFile(dir.file("t")), "xxxxPQ" + std::string(94, 'x') + "end!");
}

TEST(FileBuffer, CallerAreasAndUnbufferedTransfers) {
  testkit::ScopedTempDir dir;
  const std::string text = "a text longer than the area";
  for (std::size_t size : {0u, 1u, 4u, 64u}) {
    SCOPED_TRACE(size);
    const std::string path = dir.file("b" + std::to_string(size));
    char area[64];
    TFileBuffer buffer;
    ASSERT_TRUE(buffer.setBuffer(area, size));
    ASSERT_TRUE(buffer.open(path.c_str(), omIn | omOut, defaultProtection));
    put(buffer, text);
    buffer.pubseekpos(2);
    EXPECT_EQ(drain(buffer), text.substr(2));
    EXPECT_TRUE(buffer.close());
    EXPECT_EQ(readFile(path), text);
  }
}

TEST(FileBuffer, SetBufferIsRefusedOnceAFileHasAnArea) {
  testkit::ScopedTempDir dir;
  TFileBuffer buffer;
  ASSERT_TRUE(buffer.open(dir.file("x").c_str(), omOut, defaultProtection));
  char area[16];
  EXPECT_TRUE(buffer.setBuffer(area, sizeof area));  // no area made yet
  put(buffer, "abc");
  char other[16];
  EXPECT_FALSE(buffer.setBuffer(other, sizeof other));
  buffer.close();
  EXPECT_TRUE(buffer.setBuffer(other, sizeof other));
  EXPECT_EQ(readFile(dir.file("x")), "abc");
}

TEST(FileBuffer, WrappedHandlesKeepTheirAccessAndPosition) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("h");
  writeFile(path, "0123456789");
  TFileOpenRequest request;
  request.read = true;
  const TFileHandle handle = fileHandleOpen(path.c_str(), request);
  ASSERT_NE(handle, invalidFileHandle);
  fileHandleSeek(handle, 3, TFileOrigin::begin);
  TFileBuffer buffer;
  ASSERT_TRUE(buffer.attach(handle));
  EXPECT_EQ(buffer.handle(), handle);
  EXPECT_EQ(buffer.bytesRemaining(), 7);
  EXPECT_EQ(drain(buffer), "3456789");
  put(buffer, "dropped");  // the handle cannot write
  EXPECT_TRUE(buffer.close());
  EXPECT_EQ(readFile(path), "0123456789");
  EXPECT_FALSE(buffer.attach(handle));  // closed with the buffer
}

TEST(FileBuffer, AppendingHandleWritesAtTheEnd) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("log");
  writeFile(path, "one,");
  TFileOpenRequest request;
  request.write = true;
  request.append = true;
  TFileBuffer buffer;
  ASSERT_TRUE(buffer.attach(fileHandleOpen(path.c_str(), request)));
  buffer.pubseekpos(0);
  put(buffer, "two");
  EXPECT_TRUE(buffer.close());
  EXPECT_EQ(readFile(path), "one,two");
}

int failures = 0;
void countFailure(std::int32_t) {
  ++failures;
}

TEST(FileBuffer, RefusedWritesReachTheHandlerOnce) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  failures = 0;
  {
    TFileBuffer buffer;
    buffer.setWriteFailureHandler(countFailure);
    ASSERT_TRUE(buffer.open("/dev/full", omOut, defaultProtection));
    put(buffer, "lost");
    EXPECT_FALSE(buffer.writeFailed());
    EXPECT_EQ(buffer.pubsync(), -1);
    EXPECT_TRUE(buffer.writeFailed());
    put(buffer, std::string(20000, 'y'));
    EXPECT_EQ(failures, 1);
  }
  // Pending output written by the destructor is not lost silently either.
  failures = 0;
  {
    TFileBuffer buffer;
    buffer.setWriteFailureHandler(countFailure);
    ASSERT_TRUE(buffer.open("/dev/full", omOut, defaultProtection));
    put(buffer, "lost in close");
  }
  EXPECT_EQ(failures, 1);
}

// What a file buffer gives and leaves when it writes, seeks back to patch
// a few bytes and to rewrite more than a few, asks the length, reads back
// and closes; the same in the background as written in turn.
struct TWriteTrace {
  std::string lengths;
  std::string readBack;
  std::string file;
};
TWriteTrace traceWrites(bool background) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("w");
  TFileBuffer buffer;
  TWriteTrace trace;
  const auto length = [&] {
    trace.lengths += std::to_string(buffer.fileLength()) + " ";
  };
  EXPECT_TRUE(buffer.open(path.c_str(), omIn | omOut, defaultProtection));
  EXPECT_EQ(background && buffer.writeInBackground(), background);
  std::string text;
  for (int i = 0; i < 700000; ++i) text += static_cast<char>('a' + i % 23);
  put(buffer, text);  // more than two areas
  buffer.pubseekpos(10);
  put(buffer, "PQ");
  buffer.pubseekpos(270000);
  put(buffer, std::string(5000, '#'));
  length();
  buffer.pubseekoff(0, std::ios_base::end);
  put(buffer, "end");
  buffer.pubseekpos(0);
  length();
  buffer.pubseekpos(699990);
  trace.readBack = drain(buffer);
  put(buffer, "!");
  EXPECT_EQ(buffer.pubsync(), 0);
  length();
  EXPECT_TRUE(buffer.close());
  EXPECT_FALSE(buffer.writeFailed());
  trace.file = readFile(path);
  return trace;
}

TEST(FileBuffer, WritingInTheBackgroundLeavesTheSameFile) {
  const TWriteTrace inTurn = traceWrites(false);
  const TWriteTrace behind = traceWrites(true);
  EXPECT_EQ(behind.lengths, "700000 700003 700004 ");
  EXPECT_EQ(behind.lengths, inTurn.lengths);
  EXPECT_EQ(behind.readBack, "ijklmnopqrend");
  EXPECT_EQ(behind.readBack, inTurn.readBack);
  EXPECT_EQ(behind.file.size(), 700004u);
  EXPECT_TRUE(behind.file == inTurn.file);
}

// Bytes laid out in the area reach the file as if they had been put, in
// turn and in the background; whatever touches the area before they are
// put hands them back to their owner first, who then puts them itself.
// The owner of laid bytes in the tests: keeps what it is given back.
struct TLaidKeeper final : TLaidOutput {
  std::string movedOut;
  int moves = 0;
  void moveOut(const char* laid, std::size_t n) override {
    movedOut.append(laid, n);
    ++moves;
  }
};

TEST(FileBuffer, LaidOutputReachesTheFileAsPutOutput) {
  using TOwner = TLaidKeeper;
  struct Case {
    const char* name;
    std::function<void(TFileBuffer&)> disturb;  // after the laying
    const char* file;
  };
  const Case cases[] = {
      {"gap filled", [](TFileBuffer& b) { put(b, "abc"); }, "headabclaidtail"},
      {"gap short", [](TFileBuffer& b) { put(b, "ab"); }, "headablaidtail"},
      {"put beyond the gap", [](TFileBuffer& b) { put(b, "abcd"); },
       "headabcdlaidtail"},
      {"seek away and back",
       [](TFileBuffer& b) {
         put(b, "abc");
         b.pubseekpos(1);
         put(b, "X");
         b.pubseekoff(0, std::ios_base::end);
       },
       "hXadabclaidtail"},
      {"sync",
       [](TFileBuffer& b) {
         put(b, "abc");
         b.pubsync();
       },
       "headabclaidtail"},
  };
  for (const bool background : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (background ? ", background" : ""));
      testkit::ScopedTempDir dir;
      const std::string path = dir.file("laid");
      TFileBuffer buffer;
      ASSERT_TRUE(
          buffer.open(path.c_str(), omOut | omBinary, defaultProtection));
      if (background) {
        ASSERT_TRUE(buffer.writeInBackground());
      }
      put(buffer, "head");
      TOwner owner;
      TOwner other;
      EXPECT_FALSE(buffer.beginLaying(std::size_t{1} << 30, owner));
      ASSERT_TRUE(buffer.beginLaying(3, owner));
      EXPECT_FALSE(buffer.beginLaying(0, other));
      char* at = buffer.layNext(10);
      ASSERT_NE(at, nullptr);
      const std::string laid = "laid";
      std::copy(laid.begin(), laid.end(), at);
      buffer.addLaid(laid.size());
      c.disturb(buffer);
      const bool inPlace = buffer.putLaid();
      EXPECT_EQ(inPlace, owner.moves == 0);
      if (!inPlace) put(buffer, owner.movedOut);
      EXPECT_EQ(owner.moves, inPlace ? 0 : 1);
      put(buffer, "tail");
      EXPECT_TRUE(buffer.close());
      EXPECT_EQ(readFile(path), c.file);
    }
  }
}

// Laid bytes that go on past the area, into the writer's next block, reach
// the file in their order, put in place or moved out by a patch.
TEST(FileBuffer, LaidOutputGoesOnInTheNextBlock) {
  for (const bool patched : {false, true}) {
    SCOPED_TRACE(patched ? "patched" : "put in place");
    testkit::ScopedTempDir dir;
    const std::string path = dir.file("laid");
    TFileBuffer buffer;
    ASSERT_TRUE(buffer.open(path.c_str(), omOut | omBinary, defaultProtection));
    ASSERT_TRUE(buffer.writeInBackground());
    put(buffer, "head");
    TLaidKeeper owner;
    ASSERT_TRUE(buffer.beginLaying(3, owner));
    std::string laid;
    for (int i = 0; i < 100; ++i) {
      char* at = buffer.layNext(5000);
      ASSERT_NE(at, nullptr) << i;
      const std::string piece(static_cast<std::size_t>(4000 + i),
                              static_cast<char>('a' + i % 26));
      std::copy(piece.begin(), piece.end(), at);
      buffer.addLaid(piece.size());
      laid += piece;
    }
    // Past the area and the next block.
    EXPECT_EQ(buffer.layNext(std::size_t{1} << 19), nullptr);
    put(buffer, "abc");
    if (patched) {
      buffer.pubseekpos(0);
      put(buffer, "H");
      buffer.pubseekoff(0, std::ios_base::end);
    }
    const bool inPlace = buffer.putLaid();
    EXPECT_EQ(inPlace, !patched);
    EXPECT_EQ(owner.moves, patched ? 2 : 0);
    if (!inPlace) put(buffer, owner.movedOut);
    put(buffer, "tail");
    EXPECT_TRUE(buffer.close());
    EXPECT_TRUE(readFile(path) ==
                std::string(patched ? "Head" : "head") + "abc" + laid + "tail");
  }
}

TEST(FileBuffer, OnlyAFileToRepositionGetsWrittenInTheBackground) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("x");
  TFileBuffer closed;
  EXPECT_FALSE(closed.writeInBackground());
  TFileBuffer reading;
  writeFile(path, "abc");
  ASSERT_TRUE(reading.open(path.c_str(), omIn, defaultProtection));
  EXPECT_FALSE(reading.writeInBackground());
  TFileBuffer appending;
  ASSERT_TRUE(appending.open(path.c_str(), omAppend, defaultProtection));
  EXPECT_FALSE(appending.writeInBackground());
  TFileBuffer callersArea;
  char area[64];
  ASSERT_TRUE(callersArea.setBuffer(area, sizeof area));
  ASSERT_TRUE(callersArea.open(dir.file("y").c_str(), omOut, 0));
  EXPECT_FALSE(callersArea.writeInBackground());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  TFileBuffer pipeEnd;
  ASSERT_TRUE(pipeEnd.attach(ends[1]));
  EXPECT_FALSE(pipeEnd.writeInBackground());
  TFileBuffer twice;
  ASSERT_TRUE(twice.open(dir.file("z").c_str(), omOut, defaultProtection));
  EXPECT_TRUE(twice.writeInBackground());
  EXPECT_FALSE(twice.writeInBackground());
}

std::int32_t currentMoment = 0;
std::int32_t momentNow() {
  return currentMoment;
}
std::vector<std::int32_t> refusedMoments;
void noteRefusal(std::int32_t moment) {
  refusedMoments.push_back(moment);
}

// A refusal is told once, at the next point that settles, with the moment
// the refused output was handed over; the writes after it are dropped.
TEST(FileBuffer, RefusedWritesInTheBackgroundAreToldWithTheirMoment) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  using Moments = std::vector<std::int32_t>;
  // Each point that settles, and what it gives.
  const std::pair<const char*, std::function<void(TFileBuffer&)>> points[] = {
      {"settleWrites", [](TFileBuffer& b) { EXPECT_FALSE(b.settleWrites()); }},
      {"sync", [](TFileBuffer& b) { EXPECT_EQ(b.pubsync(), -1); }},
      {"fileLength", [](TFileBuffer& b) { b.fileLength(); }},
      {"close", [](TFileBuffer& b) { EXPECT_FALSE(b.close()); }},
  };
  for (const auto& [name, settle] : points) {
    SCOPED_TRACE(name);
    refusedMoments.clear();
    TFileBuffer buffer;
    buffer.setWriteFailureHandler(noteRefusal);
    buffer.setWriteMoment(momentNow);
    ASSERT_TRUE(buffer.open("/dev/full", omOut, defaultProtection));
    ASSERT_TRUE(buffer.writeInBackground());
    currentMoment = 1;
    put(buffer, std::string(300000, 'x'));  // hands over the first area
    currentMoment = 2;
    put(buffer, std::string(300000, 'y'));
    currentMoment = 3;
    settle(buffer);
    EXPECT_EQ(refusedMoments, Moments{1});
    EXPECT_TRUE(buffer.writeFailed());
    buffer.close();
    EXPECT_EQ(refusedMoments, Moments{1});
  }
}

// A patch of a few bytes is told with the moment it was made, after the
// blocks before it.
TEST(FileBuffer, APatchRefusedInTheBackgroundIsToldWithItsMoment) {
  if (!fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  refusedMoments.clear();
  TFileBuffer buffer;
  buffer.setWriteFailureHandler(noteRefusal);
  buffer.setWriteMoment(momentNow);
  ASSERT_TRUE(buffer.open("/dev/full", omOut, defaultProtection));
  ASSERT_TRUE(buffer.writeInBackground());
  currentMoment = 7;
  put(buffer, "PQ");
  buffer.pubseekpos(0);
  currentMoment = 8;
  put(buffer, "RS");
  buffer.pubseekpos(2);
  EXPECT_TRUE(refusedMoments.empty());
  EXPECT_FALSE(buffer.settleWrites());
  EXPECT_EQ(refusedMoments, std::vector<std::int32_t>{7});
}

// A device that takes every write but cannot be repositioned is refused
// at the first write after a move, in the background as in turn.
TEST(FileBuffer, AFileThatOnlySeemsToRepositionIsRefusedAtTheMove) {
  if (!fileExists("/dev/null")) GTEST_SKIP() << "no /dev/null";
  for (const bool background : {false, true}) {
    SCOPED_TRACE(background);
    refusedMoments.clear();
    TFileBuffer buffer;
    buffer.setWriteFailureHandler(noteRefusal);
    buffer.setWriteMoment(momentNow);
    ASSERT_TRUE(buffer.open("/dev/null", omOut, defaultProtection));
    EXPECT_EQ(background && buffer.writeInBackground(), background);
    currentMoment = 1;
    put(buffer, std::string(300000, 'x'));
    buffer.pubseekpos(10);
    currentMoment = 2;
    put(buffer, "y");
    buffer.pubseekpos(300000);
    currentMoment = 3;
    buffer.close();
    EXPECT_EQ(refusedMoments, std::vector<std::int32_t>{2});
  }
}

TEST(FileBuffer, NoFileMeansDroppedWritesAndEndOfData) {
  TFileBuffer buffer;
  put(buffer, "nothing");
  EXPECT_EQ(buffer.sbumpc(), EOF);
  EXPECT_EQ(buffer.pubseekpos(0), std::streampos(std::streamoff(-1)));
  EXPECT_EQ(buffer.bytesRemaining(), 0);
  EXPECT_FALSE(buffer.writeFailed());
}

TEST(FileBuffer, InAvailIsWhatRemainsOfTheFileOrNothingKnownForAPipe) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("h");
  writeFile(path, "0123456789");
  TFileBuffer file;
  ASSERT_TRUE(file.open(path.c_str(), omIn, defaultProtection));
  EXPECT_TRUE(file.seekable());
  // Past the first byte the rest of the file is read ahead, yet in_avail()
  // counts all of it, not only what was read ahead.
  EXPECT_EQ(file.sbumpc(), '0');
  EXPECT_EQ(file.in_avail(), 9);
  EXPECT_EQ(drain(file), "123456789");
  EXPECT_EQ(file.in_avail(), -1);

  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  ASSERT_EQ(write(ends[1], "ab", 2), 2);
  close(ends[1]);
  TFileBuffer pipeEnd;
  ASSERT_TRUE(pipeEnd.attach(ends[0]));
  EXPECT_FALSE(pipeEnd.seekable());
  EXPECT_EQ(pipeEnd.bytesRemaining(), -1);
  EXPECT_EQ(pipeEnd.in_avail(), 0);
  EXPECT_EQ(drain(pipeEnd), "ab");
}

}  // namespace
