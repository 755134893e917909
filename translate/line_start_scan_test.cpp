#include "translate/line_start_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

namespace {

// The first byte `a` or `b` after a line feed in [from, last), as a plain
// search finds it.
const char* firstLineStartWith(const char* from, const char* last, char a,
                               char b) {
  for (const char* p = from + 1; p < last; ++p)
    if (p[-1] == '\n' && (*p == a || *p == b)) return p;
  return nullptr;
}

// Lines of random lengths, short and long, with the bytes looked for inside
// them and after line feeds: a byte found is the first after a line feed;
// when none is found, the search stopped at a line start no later than the
// first line start holding one, before a line of the limit or more, or near
// the end.
TEST(FindLineStartWith, FindsTheFirstWantedLineStartOrTellsWhereToResume) {
  std::mt19937 random(5);
  for (int round = 0; round < 2000; ++round) {
    std::string bytes;
    const int lines = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < lines; ++i) {
      const std::size_t width =
          random() % 5 == 0 ? 200 + random() % 200 : random() % 90;
      for (std::size_t c = 0; c < width; ++c) {
        const auto pick = random() % 30;
        bytes += pick == 0 ? '.' : pick == 1 ? '\x1a' : 'x';
      }
      bytes += '\n';
    }
    const char* from = bytes.data();
    const char* last = bytes.data() + bytes.size();
    const TLineStartScan scan = findLineStartWith(from, last, '.', 26, 255);
    const char* expected = firstLineStartWith(from, last, '.', 26);
    if (scan.found != nullptr) {
      ASSERT_EQ(scan.found, expected) << round;
      continue;
    }
    ASSERT_NE(scan.resume, nullptr) << round;
    ASSERT_TRUE(scan.resume == from || scan.resume[-1] == '\n') << round;
    if (expected != nullptr) {
      ASSERT_LE(scan.resume, expected) << round;
    }
    // What stopped it: the end, or a line of 255 bytes or more less the
    // bytes the search looks at together.
    const std::string_view rest(scan.resume,
                                static_cast<std::size_t>(last - scan.resume));
    const std::size_t lineEnd = rest.find('\n');
    ASSERT_TRUE(rest.size() < 2 * 64 + 255 || lineEnd >= 255 - 3 * 64) << round;
  }
}

}  // namespace
