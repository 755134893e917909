#include "translate/line_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "testkit/testkit.h"
#include "translate/compilation.h"
#include "translate/diagnostics.h"

namespace {

using Lines = std::vector<std::pair<std::string, int>>;

class LineReaderTest : public ::testing::Test {
 protected:
  // A fresh compile: the reader's state starts anew.
  void restart() {
    compilation.reset();
    compilation.emplace();
  }

  std::optional<TCompilation> compilation{std::in_place};

  // Every line up to the first end mark, with the line number it got.
  static Lines readAll(TSourceStream& source) {
    Lines lines;
    for (int guard = 0; guard < 10000; ++guard) {
      std::string line = nextSourceLine(source);
      if (line == std::string(1, endMark) && source.atEnd()) return lines;
      lines.emplace_back(line, lineNumber);
    }
    ADD_FAILURE() << "no end mark";
    return lines;
  }

  static Lines readAll(const std::string& bytes) {
    TSourceStream source(bytes);
    return readAll(source);
  }
};

TEST_F(LineReaderTest, SplitsLinesAndCountsThem) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  const std::string l255(255, 'x');
  const Case cases[] = {
      // The read that consumes the last line end is not yet the end.
      {"line end at the end", "A\n", {{"A", 1}, {"", 2}}},
      {"no line end at the end", "A", {{"A", 1}}},
      {"empty source", "", {{"", 1}}},
      {"empty lines", "\n\n", {{"", 1}, {"", 2}, {"", 3}}},
      {"CR LF", "A\r\nB\r\n", {{"A", 1}, {"B", 2}, {"", 3}}},
      {"lone CR is a character", "A\rB\n", {{"A\rB", 1}, {"", 2}}},
      {"CR at the very end", "A\r", {{"A\r", 1}}},
      {"blanks and tabs are kept", "  \t x \n", {{"  \t x ", 1}, {"", 2}}},
      {"300 characters",
       std::string(300, 'y') + "\n",
       {{std::string(255, 'y'), 1}, {std::string(45, 'y'), 2}, {"", 3}}},
      // The read that consumes the line end of a 255-character line gives
      // an extra empty line.
      {"exactly 255", l255 + "\nB\n", {{l255, 1}, {"", 2}, {"B", 3}, {"", 4}}},
      {"exactly 255 with CR LF",
       l255 + "\r\nB",
       {{l255, 1}, {"", 2}, {"B", 3}}},
      {"254 and CR LF",
       std::string(254, 'z') + "\r\nB",
       {{std::string(254, 'z'), 1}, {"B", 2}}},
      {"255 at the end", l255, {{l255, 1}, {"", 2}}},
  };
  for (const Case& c : cases) {
    restart();
    EXPECT_EQ(readAll(c.bytes), c.lines) << c.name;
  }
}

TEST_F(LineReaderTest, EndMarksAreNotCounted) {
  TSourceStream source(std::string_view("A"));
  nextSourceLine(source);
  EXPECT_TRUE(source.atEnd());
  for (int i = 0; i < 3; ++i) {
    EXPECT_STREQ(nextSourceLine(source), "\x1a");
    EXPECT_EQ(lineNumber, 1);
  }
  // Giving an end mark back still uncounts it.
  pushBackLine(lineBuffer);
  EXPECT_EQ(lineNumber, 0);
  EXPECT_STREQ(nextSourceLine(source), "\x1a");
  EXPECT_EQ(lineNumber, 0);
  EXPECT_TRUE(sourceFinished(source));
}

TEST_F(LineReaderTest, GivenBackLineComesAgainWithItsNumber) {
  TSourceStream source(std::string_view("one\ntwo\n"));
  nextSourceLine(source);
  std::string copy = nextSourceLine(source);
  pushBackLine(copy.c_str());
  EXPECT_TRUE(linePending);
  EXPECT_EQ(lineNumber, 1);
  EXPECT_STREQ(nextSourceLine(source), "two");
  EXPECT_EQ(lineNumber, 2);
  EXPECT_FALSE(linePending);
}

TEST_F(LineReaderTest, LastLineWithoutLineEndIsDeliveredWhenGivenBack) {
  TSourceStream source(std::string_view("one\n.topic B"));
  nextSourceLine(source);
  std::string copy = nextSourceLine(source);
  ASSERT_TRUE(source.atEnd());
  pushBackLine(copy.c_str());
  EXPECT_FALSE(sourceFinished(source));
  EXPECT_STREQ(nextSourceLine(source), ".topic B");
  EXPECT_EQ(lineNumber, 2);
  EXPECT_TRUE(sourceFinished(source));
  EXPECT_STREQ(nextSourceLine(source), "\x1a");
}

TEST_F(LineReaderTest, SourceLineOfCharacter26IsNotTakenForTheEndMark) {
  TSourceStream source(std::string_view("\x1a"));
  std::string copy = nextSourceLine(source);
  pushBackLine(copy.c_str());
  EXPECT_STREQ(nextSourceLine(source), "\x1a");
  EXPECT_EQ(lineNumber, 1);
  // This one is the end mark; given back, it stays the end mark.
  copy = nextSourceLine(source);
  pushBackLine(copy.c_str());
  EXPECT_TRUE(sourceFinished(source));
  EXPECT_STREQ(nextSourceLine(source), "\x1a");
  EXPECT_EQ(lineNumber, 0);
}

TEST_F(LineReaderTest, EmptyLineGivenBackAtTheEndIsNotDelivered) {
  TSourceStream source(std::string_view("A\n"));
  nextSourceLine(source);
  nextSourceLine(source);
  pushBackLine("");
  EXPECT_TRUE(sourceFinished(source));
  EXPECT_STREQ(nextSourceLine(source), "\x1a");
  EXPECT_EQ(lineNumber, 1);
}

TEST_F(LineReaderTest, SeekNonEmptyLineGivesTheLineBack) {
  TSourceStream source(std::string_view("\n\nX\n"));
  seekNonEmptyLine(source);
  EXPECT_TRUE(linePending);
  EXPECT_EQ(lineNumber, 2);
  EXPECT_STREQ(nextSourceLine(source), "X");
  EXPECT_EQ(lineNumber, 3);
  // At the end it is the end mark that is given back.
  seekNonEmptyLine(source);
  EXPECT_EQ(lineNumber, 3);
  EXPECT_TRUE(sourceFinished(source));
}

TEST_F(LineReaderTest, ReadsFilesAcrossBlockBoundaries) {
  testkit::ScopedTempDir dir;
  // Lines of 99 characters and CR LF; one line is shorter, so that its CR
  // is the last byte of the first block and its LF the first of the next.
  const int shortLine = static_cast<int>((sourceBlockSize - 1) / 101);
  const std::size_t shortLength =
      sourceBlockSize - 1 - 101 * static_cast<std::size_t>(shortLine);
  std::vector<std::string> expected;
  std::string bytes;
  for (int i = 0; i < 3000; ++i) {
    expected.push_back(std::string(i == shortLine ? shortLength : 99,
                                   static_cast<char>('a' + i % 26)));
    bytes += expected.back() + "\r\n";
  }
  ASSERT_EQ(bytes[sourceBlockSize - 1], '\r');
  testkit::writeFile(dir.file("big.txt"), bytes);
  // Read in turn, and ahead on a thread.
  for (const bool ahead : {false, true}) {
    restart();
    TSourceStream source;
    ASSERT_TRUE(source.open(dir.file("big.txt")));
    if (ahead) {
      ASSERT_TRUE(source.readAhead());
    }
    Lines lines = readAll(source);
    ASSERT_EQ(lines.size(), 3001u);
    for (std::size_t i = 0; i < 3000; ++i)
      ASSERT_EQ(lines[i].first, expected[i]) << i;
    EXPECT_EQ(lines.back(), (std::pair<std::string, int>("", 3001)));
  }
}

// Pieces read from a file, refilled block by block, are those of the same
// bytes held in memory: returns, line feeds and 255-character limits fall on
// every side of the block boundaries. So they are when the file is read
// ahead on a thread, through more blocks than it keeps at once.
TEST(SourceStream, FileReadsMatchMemoryReads) {
  testkit::ScopedTempDir dir;
  std::string bytes;
  std::uint32_t state = 12345;
  while (bytes.size() < 12 * sourceBlockSize + 1000) {
    state = state * 1103515245 + 12345;
    const std::uint32_t pick = (state >> 16) % 100;
    if (pick < 3)
      bytes += '\r';
    else if (pick < 5)
      bytes += '\n';
    else if (pick < 7)
      bytes += "\r\n";
    else if (pick == 7)
      bytes += std::string(300, 'L');
    else
      bytes += static_cast<char>('a' + pick % 26);
  }
  testkit::writeFile(dir.file("mixed.txt"), bytes);
  for (const bool ahead : {false, true}) {
    SCOPED_TRACE(ahead ? "read ahead" : "read in turn");
    TSourceStream fromFile;
    ASSERT_TRUE(fromFile.open(dir.file("mixed.txt")));
    if (ahead) {
      ASSERT_TRUE(fromFile.readAhead());
      EXPECT_FALSE(fromFile.readAhead());
    }
    TSourceStream fromMemory(bytes);
    EXPECT_FALSE(fromMemory.readAhead());
    char a[256];
    char b[256];
    int pieces = 0;
    while (!fromMemory.atEnd()) {
      const std::size_t n = fromMemory.readLine(a, 255);
      const std::size_t m = fromFile.readLine(b, 255);
      ASSERT_EQ(std::string(b, m), std::string(a, n)) << "piece " << pieces;
      ASSERT_EQ(fromFile.atEnd(), fromMemory.atEnd()) << "piece " << pieces;
      ++pieces;
    }
    EXPECT_TRUE(fromFile.atEnd());
  }
}

// Skipping to the next piece that begins with "." or character 26 finds
// the pieces that reading every piece finds: the bytes fall at line starts,
// inside lines, at the 255-character limits of long lines and on both sides
// of block boundaries, sparse and dense.
TEST(SourceStream, SkippingFindsThePiecesReadingFinds) {
  testkit::ScopedTempDir dir;
  for (const std::uint32_t density : {2u, 20u, 400u}) {
    std::string bytes;
    std::uint32_t state = density;
    while (bytes.size() < 3 * sourceBlockSize + 1000) {
      state = state * 1103515245 + 12345;
      const std::uint32_t pick = (state >> 16) % (density + 40);
      if (pick < 12)
        bytes += "\n\r\n\r.\x1a"[pick % 6];
      else if (pick < 14)
        bytes += std::string(254 + pick % 3, 'L');
      else if (pick < 14 + density / 2)
        bytes += '.';
      else if (pick < 14 + density)
        bytes += '\x1a';
      else
        bytes += static_cast<char>('a' + pick % 26);
    }
    testkit::writeFile(dir.file("mixed.txt"), bytes);
    TSourceStream skipping;
    ASSERT_TRUE(skipping.open(dir.file("mixed.txt")));
    TSourceStream fromMemory(bytes);
    TSourceStream reading;
    ASSERT_TRUE(reading.open(dir.file("mixed.txt")));
    for (TSourceStream* readEvery : {&fromMemory, &reading}) {
      TSourceStream skipper(bytes);
      TSourceStream* skip = readEvery == &reading ? &skipping : &skipper;
      char a[256];
      char b[256];
      int found = 0;
      for (;;) {
        std::size_t n = 0;
        while (!readEvery->atEnd()) {
          n = readEvery->readLine(a, 255);
          if (n > 0 && (a[0] == '.' || a[0] == '\x1a')) break;
        }
        skip->skipLinesUntil('.', '\x1a', 255);
        if (readEvery->atEnd() && (n == 0 || (a[0] != '.' && a[0] != '\x1a')))
          break;
        const std::size_t m = skip->readLine(b, 255);
        ASSERT_EQ(std::string(b, m), std::string(a, n))
            << "density " << density << ", piece " << found;
        ++found;
      }
      EXPECT_TRUE(skip->atEnd()) << density;
      EXPECT_GT(found, 100) << density;
    }
  }
}

TEST_F(LineReaderTest, OpenFailsForMissingFilesAndDirectories) {
  testkit::ScopedTempDir dir;
  TSourceStream missing;
  EXPECT_FALSE(missing.open(dir.file("absent.txt")));
  TSourceStream directory;
  EXPECT_FALSE(directory.open(dir.path()));
}

}  // namespace
