/*
 * Checks the scan in ranges against scanTopicNames run over the whole source, which serves as the
 * reference, so no expected numbers are written out. A source and its splits go to
 * expectSameNames, which scans it once in turn and twice in ranges, flattening each result to a
 * string that can be compared. Sources come from a table of boundary cases, from two that overfill
 * the name table, and from a seeded generator. Splits are passed in by hand, so small sources are
 * cut too, whatever the number of processors.
 */
#include "translate/parallel_name_scan.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "containers/ptr_collection.h"
#include "testkit/testkit.h"

namespace {

// Every run of word characters in the source: the names it may define.
std::set<std::string> wordsOf(const std::string& source) {
  std::set<std::string> words;
  std::string word;
  // The added blank ends a word that runs up to the end of the source.
  for (const char c : source + " ") {
    // The cast matters for bytes such as 0xEF of the byte order mark: isalnum is undefined for a
    // negative char.
    if (std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_') {
      word += c;
      continue;
    }
    if (!word.empty()) words.insert(word);
    word.clear();
  }
  return words;
}

// The names of the scan as "name=number", for every word of the source.
std::string listed(const TNameScan& names, const std::set<std::string>& words) {
  // The size goes first so that a name noted beyond the words looked up still makes the lists
  // differ.
  std::string list = std::to_string(names.size()) + ":";
  for (const std::string& word : words)
    if (const std::int32_t number = names.numberOf(word); number >= 0)
      list += " " + word + "=" + std::to_string(number);
  return list;
}

// The scan in ranges notes what the scan in one piece notes, from bytes in
// memory and from a file.
void expectSameNames(const std::string& source,
                     const std::vector<std::int64_t>& splits,
                     const std::string& what) {
  const std::set<std::string> words = wordsOf(source);
  TSourceStream whole(source);
  TNameScan inTurn;
  scanTopicNames(whole, 2, inTurn);
  const std::string expected = listed(inTurn, words);

  const TSourceStream held(source);
  TNameScan inRanges;
  scanSourceNames(held, 2, inRanges, splits);
  EXPECT_EQ(listed(inRanges, words), expected) << what;

  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("source.txt"), source);
  TSourceStream file;
  ASSERT_TRUE(file.open(dir.file("source.txt")));
  TNameScan fromFile;
  scanSourceNames(file, 2, fromFile, splits);
  EXPECT_EQ(listed(fromFile, words), expected) << what << " (file)";
}

struct TRangeCase {
  const char* what;
  std::string source;
  std::vector<std::int64_t> splits;
};

// Lines are split at 255 characters, so the x's fill the first piece and ".topic L" begins the
// second, where it counts as a header. That piece takes 247 of the y's; the third begins with the
// other 53, so ".topic M" is plain text.
const std::string longLine =
    std::string(255, 'x') + ".topic L" + std::string(300, 'y') + ".topic M\n";

// Splits are byte offsets, moved on to a line start. With C=100, 12 moves to 14, where ".topic B"
// begins, while 38 and 47 are the starts of E and F already. Those two ranges hold no given
// number, so their names are kept relative to 0 and shifted by the counter the range before
// leaves.
const TRangeCase rangeCases[] = {
    {"a split inside a line of several pieces, one of them a header",
     ".topic A\n" + longLine + "text\n.topic B\n",
     {20, 300, 600}},
    {"splits at the return and the line feed of CR LF",
     ".topic A\r\ntext\r\n.topic B\r\nmore\r\n.topic C\r\n",
     {14, 15, 16}},
    {"a split right after a header and right at one",
     ".topic A\ntext\n.topic B\n.topic C\n",
     {14, 23, 24}},
    {"ranges without a header",
     ".topic A\n" + std::string(40, 'a') + "\n" + std::string(40, 'b') +
         "\n.topic B\n",
     {15, 30, 55}},
    {"a given number in a later range, counted on in the next",
     ".topic A\ntext\n.topic B, C=100, D\ntext\n.topic E\n.topic F\n",
     {12, 38, 47}},
    {"a given number at the end of a header, and numbers that wrap",
     ".topic A=65533\ntext\n.topic B, C\ntext\n.topic D, E=2147483647\n"
     "text\n.topic F, G\n",
     {18, 35, 60}},
    {"a malformed header in a later range ends the scan there",
     ".topic A\ntext\n.topic B\n.topic C=x\n.topic D\ntext\n.topic E\n",
     {10, 23, 40}},
    {"a later range that begins with a malformed header",
     ".topic A\ntext\n.oops\n.topic B\n",
     {14}},
    {"lines that begin with character 26",
     ".topic A\n\x1a.topic X\ntext\n\x1a\n.topic B\n\x1a.topic Y\n.topic C\n",
     {9, 20, 30}},
    {"a first range of blank lines: the first line of the next is a header",
     "\n\n\n\nintro\n.topic A\n.topic B\n",
     {2, 4, 12}},
    {"a first line that is not a header",
     "intro\ntext\n.topic A\n.topic B\n",
     {3, 12}},
    {"a name defined again in a later range keeps its first number",
     ".topic A\ntext\n.topic B, A=9\n.topic C\n",
     {10, 25}},
    {"a byte order mark, and splits inside it",
     "\xEF\xBB\xBF.topic A\n.topic B\n",
     {1, 2, 3}},
    {"splits past the end, twice the same, and one without a line end near",
     ".topic A\n" + std::string(rangeStartWindow + 10, 'z') + "\n.topic B\n",
     {5, 5, 12, 1000000}},
    {"a last line without a line end", ".topic A\ntext\n.topic B", {10, 15}},
};

TEST(ParallelNameScan, NotesWhatTheScanInOnePieceNotes) {
  for (const TRangeCase& c : rangeCases)
    expectSameNames(c.source, c.splits, c.what);
}

// More names than the table holds: the scan stops at the same name, also
// when a range holds the same names over and over, so that the names it
// kept do not reach as far as the table.
TEST(ParallelNameScan, StopsAtTheNamesTheTableCanHold) {
  std::string fresh;
  for (int i = 0; i < 20000; ++i)
    fresh += ".topic N" + std::to_string(i) + "\n";
  // The source has 268890 bytes, so both splits fall inside it and make three ranges.
  expectSameNames(fresh, {100000, 200000}, "new names in every range");

  std::string repeated = ".topic A\n";
  for (int i = 0; i < collectionCapacityLimit + 10; ++i)
    repeated += ".topic R" + std::to_string(i % 3) + "\n";
  // The second range keeps a record per header, repeated or not, and so is truncated at the limit
  // while the table holds four names. noteInto then returns false, and the source is read in turn
  // from that range's start.
  const auto repeatsEnd = static_cast<std::int64_t>(repeated.size());
  for (int i = 0; i < 20000; ++i)
    repeated += ".topic N" + std::to_string(i) + "\n";
  expectSameNames(repeated, {5, repeatsEnd}, "a range of names defined again");
}

// Random sources of every kind of line, cut at random points.
TEST(ParallelNameScan, NotesWhatTheScanInOnePieceNotesOfRandomSources) {
  // The fixed seed gives the same sources on every run, so a round that fails can be repeated.
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    std::string source = random() % 4 == 0 ? "\n\n" : "";
    int topic = 0;
    while (source.size() < 3000) {
      switch (random() % 10) {
        case 0:
        case 1: {
          source += ".topic T" + std::to_string(topic++);
          // Numbers reach 69999, past the 65535 that a record's two bytes can hold.
          if (random() % 3 == 0)
            source += "=" + std::to_string(random() % 70000);
          if (random() % 2 == 0) source += ", T" + std::to_string(topic++);
          break;
        }
        case 2:
          source += random() % 2 == 0 ? "\x1a.topic X" : ".topic T1";
          break;
        case 3:
          // With 200 to 599 w's, ".topic L" begins a piece just when there are 255 or 510 of them.
          source += std::string(200 + random() % 400, 'w') + ".topic L" +
                    std::to_string(topic++);
          break;
        case 4:
          // Rare, since a malformed header ends the scan and leaves the later ranges without
          // effect; otherwise the line is empty.
          if (random() % 20 == 0) source += ".bad";
          break;
        default:
          source += "text. More text";
      }
      source += random() % 3 == 0 ? "\r\n" : "\n";
    }
    std::vector<std::int64_t> splits;
    // Steps of 1 to 700 bytes keep the splits ascending, as scanSourceNames requires; the last one
    // may lie at or past the end.
    for (std::int64_t at = 0; at < static_cast<std::int64_t>(source.size());) {
      at += 1 + static_cast<std::int64_t>(random() % 700);
      splits.push_back(at);
    }
    expectSameNames(source, splits, "round " + std::to_string(round));
  }
}

TEST(ParallelNameScan, SplitsOnlyLargeSources) {
  EXPECT_TRUE(nameScanSplits(parallelScanMinimum - 1).empty());
  const std::vector<std::int64_t> splits =
      nameScanSplits(std::int64_t{100} << 20);
  // An upper bound, as the count depends on the machine: four ranges have three splits, one
  // processor gives none.
  EXPECT_LE(splits.size(), 3u);
  for (std::size_t k = 1; k < splits.size(); ++k)
    EXPECT_LT(splits[k - 1], splits[k]);
}

}  // namespace
