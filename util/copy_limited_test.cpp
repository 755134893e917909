#include "util/copy_limited.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// A destination pre-filled with a marker shows exactly which bytes were
// written.
std::string copied(const char* source, std::size_t capacity) {
  std::string buffer(8, '#');
  copyLimited(buffer.data(), source, capacity);
  return buffer;
}

TEST(CopyLimited, CopiesAtMostCapacityMinusOneAndTerminates) {
  const struct {
    const char* source;
    std::size_t capacity;
    std::string written;
  } cases[] = {
      {"abc", 0, "########"},                      // nothing at all
      {"abc", 1, std::string("\0#######", 8)},     // only the terminator
      {"abcdef", 4, std::string("abc\0####", 8)},  // cut
      {"abc", 4, std::string("abc\0####", 8)},     // exactly fits
      {"ab", 6, std::string("ab\0#####", 8)},      // shorter
      {"", 6, std::string("\0#######", 8)},        // empty
  };
  for (const auto& c : cases) {
    EXPECT_EQ(copied(c.source, c.capacity), c.written)
        << '"' << c.source << "\" into " << c.capacity;
  }
}

}  // namespace
