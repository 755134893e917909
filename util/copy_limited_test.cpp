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

TEST(CopyLimited, CapacityZeroWritesNothing) {
  EXPECT_EQ(copied("abc", 0), "########");
}

TEST(CopyLimited, CapacityOneWritesOnlyTheTerminator) {
  EXPECT_EQ(copied("abc", 1), std::string("\0#######", 8));
}

TEST(CopyLimited, CutsToCapacityMinusOne) {
  EXPECT_EQ(copied("abcdef", 4), std::string("abc\0####", 8));
}

TEST(CopyLimited, CopiesAShorterSourceWithItsTerminator) {
  EXPECT_EQ(copied("ab", 6), std::string("ab\0#####", 8));
  EXPECT_EQ(copied("", 6), std::string("\0#######", 8));
}

TEST(CopyLimited, SourceThatExactlyFits) {
  EXPECT_EQ(copied("abc", 4), std::string("abc\0####", 8));
}

}  // namespace
