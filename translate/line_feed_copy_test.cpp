#include "translate/line_feed_copy.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

namespace {

// Every place of the first line feed, inside and outside the window, with
// and without more line feeds after it, finds what memchr finds, and the
// bytes up to it are copied.
TEST(CopyToLineFeed, FindsTheFirstLineFeedInTheWindowAndCopiesUpToIt) {
  std::mt19937 random(7);
  constexpr std::size_t size = 270;
  for (std::size_t window = 0; window <= 260; ++window) {
    for (std::size_t feed = 0; feed <= size; ++feed) {
      std::string bytes(size + lineFeedCopySlack, 'x');
      for (char& c : bytes) c = static_cast<char>('a' + random() % 26);
      if (feed < size) bytes[feed] = '\n';
      if (feed + 3 < size) bytes[feed + 3] = '\n';
      char out[size + 2 * lineFeedCopySlack];
      const char* found = copyToLineFeed(bytes.data(), window, out);
      const void* expected = std::memchr(bytes.data(), '\n', window);
      ASSERT_EQ(static_cast<const void*>(found), expected)
          << window << " " << feed;
      const std::size_t copied =
          found != nullptr ? static_cast<std::size_t>(found - bytes.data())
                           : window;
      EXPECT_EQ(std::string(out, copied), bytes.substr(0, copied))
          << window << " " << feed;
    }
  }
}

}  // namespace
