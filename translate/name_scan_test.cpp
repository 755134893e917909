#include "translate/name_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

#include "containers/ptr_collection.h"
#include "testkit/testkit.h"
#include "translate/header_parser.h"
#include "translate/line_reader.h"

namespace {

// The names a scan of the source notes, as "name=number"; the sources below
// use no other names.
std::string scanned(const std::string& source) {
  TSourceStream stream(source);
  TNameScan names;
  scanTopicNames(stream, 2, names);
  std::string noted;
  for (const char* name : {"A", "B", "C", "D", "X"}) {
    const std::int32_t number = names.numberOf(name);
    if (number >= 0)
      noted += std::string(name) + "=" + std::to_string(number) + " ";
  }
  return noted;
}

struct TScanCase {
  const char* what;
  std::string source;
  const char* names;
};

// The scan finds the headers the compilation finds, by its rules.
const TScanCase scanCases[] = {
    {"numbers count on and restart after an explicit one",
     ".topic A\ntext {B}\n\n.TOPIC B, C=10\n.topic D\n", "A=3 B=4 C=10 D=11 "},
    {"a first line after blanks is a header", "  .topic A\n", "A=3 "},
    {"later, a line beginning with a blank is text", ".topic A\n  .topic B\n",
     "A=3 "},
    {"text before the first header: its first line is dropped",
     "\n\nintro\n.topic A\n", "A=3 "},
    {"the first line is the only header candidate before a full stop",
     "intro\n  .topic A\nmore\n.topic B\n", "B=3 "},
    {"a piece after 255 characters begins a line of its own",
     ".topic A\n" + std::string(255, 'x') + ".topic B\n", "A=3 B=4 "},
    {"a line beginning with character 26 ends the text and is dropped",
     ".topic A\n\x1a.topic X\n  .topic C\n.topic B\n", "A=3 B=4 "},
    {"CR LF line ends and a last line without one",
     ".topic A\r\ntext\r\n.topic B", "A=3 B=4 "},
    {"a redefinition keeps the first number; the counter moves on",
     ".topic A\n.topic A=9, B\n", "A=3 B=10 "},
    {"a header's names are defined last first", ".topic A, B, A\n", "A=5 B=4 "},
    {"a header error stops the scan where the compilation stops",
     ".topic A\n.topic B=x\n.topic C\n", "A=3 "},
    {"so does a missing keyword", ".topic A\n.xyz\n.topic B\n", "A=3 "},
    {"a header without names", ".topic A\n.topic\n.topic B\n", "A=3 "},
};

TEST(NameScan, FindsTheHeadersTheCompilationFinds) {
  for (const TScanCase& c : scanCases)
    EXPECT_EQ(scanned(c.source), c.names) << c.what;
}

// The names and numbers of the headers among the pieces of the source, each
// piece read in turn as the compilation reads it, with the scan's rules.
std::vector<std::pair<std::string, std::uint16_t>> headersReadInTurn(
    TSourceStream& source) {
  std::vector<std::pair<std::string, std::uint16_t>> found;
  std::int32_t counter = 2;
  bool first = true;
  char line[256];
  while (!source.atEnd()) {
    const std::size_t length = source.readLine(line, 255);
    if (length == 0) continue;
    if (!first && line[0] != '.' && line[0] != endMark) continue;
    first = false;
    std::vector<std::pair<std::string, std::uint16_t>> header;
    const THeaderFault fault =
        scanHeaderLine(std::string_view(line, length), counter,
                       [&](std::string_view name, std::uint16_t context, bool) {
                         header.emplace_back(name, context);
                       });
    if (fault != THeaderFault::none && fault != THeaderFault::notHeader)
      return found;
    found.insert(found.end(), header.rbegin(), header.rend());
  }
  return found;
}

// Prose whose full stops mostly stand inside lines, lines of every length
// up to a few pieces, headers at the start of lines and of pieces of long
// lines: the scan finds the names that reading every piece finds, from
// bytes held in memory and from a file read block by block.
TEST(NameScan, FindsTheHeadersOfProseAndLongLinesAsEveryPieceIsRead) {
  std::mt19937 random(12);
  std::string source;
  int topic = 0;
  const auto header = [&] { return ".topic T" + std::to_string(topic++); };
  while (source.size() < 3 * sourceBlockSize) {
    const auto kind = random() % 8;
    if (kind == 0) {
      source += header() + (random() % 2 != 0 ? "\r\n" : "\n");
      continue;
    }
    // A long line whose second or third piece may be a header.
    std::string line;
    const std::size_t width = kind == 1 ? 200 + random() % 600 : random() % 120;
    while (line.size() < width) {
      line += random() % 3 == 0 ? ". Next" : " text";
      if (random() % 40 == 0) line += "\x1a";
    }
    // Only headers begin pieces with a full stop: another would stop both.
    for (std::size_t at = 0; at < line.size(); at += 255)
      if (line[at] == '.' || line[at] == endMark) line[at] = 'x';
    if (kind == 1 && random() % 2 != 0 && line.size() > 255) {
      line.resize(255 * (1 + random() % (line.size() / 255)));
      line += header();
    }
    source += line + (random() % 4 == 0 ? "\r\n" : "\n");
  }
  TSourceStream held(source);
  TNameScan names;
  scanTopicNames(held, 2, names);
  TSourceStream heldAgain(source);
  const auto expected = headersReadInTurn(heldAgain);
  ASSERT_GT(expected.size(), 100u);
  EXPECT_EQ(names.size(), expected.size());
  for (const auto& [name, number] : expected)
    ASSERT_EQ(names.numberOf(name), number) << name;

  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("prose.txt"), source);
  TSourceStream file;
  ASSERT_TRUE(file.open(dir.file("prose.txt")));
  TNameScan fromFile;
  scanTopicNames(file, 2, fromFile);
  EXPECT_EQ(fromFile.size(), expected.size());
  for (const auto& [name, number] : expected)
    ASSERT_EQ(fromFile.numberOf(name), number) << name;
}

// Whatever the source holds, messages come from the compilation alone.
TEST(NameScan, ReportsNothing) {
  using namespace std::string_literals;
  const std::string source =
      "\xef\xbb\xbf.topic A=3, "s + std::string(100, 'n') + ", A=3\n" +
      std::string(300, 'x') + "\n{open\nnul \0 byte\n.topic B=70000\n"s +
      ".topic =\n.topic C\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  TSourceStream stream(source);
  TNameScan names;
  scanTopicNames(stream, 2, names);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(NameScan, StopsAtTheNamesTheTableCanHold) {
  std::string source;
  for (int i = 0; i < 20000; ++i)
    source += ".topic N" + std::to_string(i) + "\n";
  TSourceStream stream(source);
  TNameScan names;
  scanTopicNames(stream, 2, names);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(collectionCapacityLimit));
  EXPECT_EQ(names.numberOf("N16379"), 16382);
  EXPECT_EQ(names.numberOf("N16380"), -1);
}

TEST(NameScan, HoldsManyNames) {
  TNameScan names;
  for (int i = 0; i < 20000; ++i)
    names.note("N" + std::to_string(i), static_cast<std::uint16_t>(i));
  names.note("N5", 99);
  EXPECT_EQ(names.size(), 20000u);
  EXPECT_EQ(names.numberOf("N5"), 5);
  EXPECT_EQ(names.numberOf("N19999"), 19999);
  EXPECT_EQ(names.numberOf("N20000"), -1);
  EXPECT_EQ(names.numberOf(""), -1);
}

}  // namespace
