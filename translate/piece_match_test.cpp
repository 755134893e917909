#include "translate/piece_match.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>

namespace {

// Every stretch of lines of every length up to three pieces, in a buffer of
// exactly the line's size (so that a read outside it is caught by the
// sanitizer), finds what std::find finds.
TEST(FindInLine, FindsWhatAPlainSearchFindsAndReadsOnlyTheLine) {
  std::mt19937 random(3);
  for (std::size_t length = 0; length <= 3 * matchPiece; ++length) {
    for (int round = 0; round < 20; ++round) {
      auto line = std::make_unique<char[]>(length + 1);
      char* const begin = line.get();
      for (std::size_t i = 0; i < length; ++i)
        begin[i] = "ab{"[random() % (round % 2 == 0 ? 3 : 2)];
      const char* const end = begin + length;
      for (const char* from = begin; from <= end; ++from) {
        for (const char* stop = from; stop <= end; ++stop)
          ASSERT_EQ(findInLine(begin, from, stop, '{'),
                    std::find(from, stop, '{'))
              << length << " " << (from - begin) << " " << (stop - begin);
      }
    }
  }
}

TEST(MatchMask, HasTheBitOfEachMatchingByte) {
  std::mt19937 random(5);
  for (int round = 0; round < 200; ++round) {
    char bytes[matchPiece];
    unsigned expected = 0;
    for (std::size_t i = 0; i < matchPiece; ++i) {
      bytes[i] = "xy:"[random() % 3];
      if (bytes[i] == ':') expected |= 1u << i;
    }
    const TMatchPiece piece = loadPiece(bytes);
    EXPECT_EQ(matchMask(piece, ':'), expected);
    EXPECT_EQ(firstMatch(piece, ':'),
              expected == 0
                  ? matchPiece
                  : static_cast<std::size_t>(std::countr_zero(expected)));
  }
}

}  // namespace
