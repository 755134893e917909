#include "platform/file_system.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include "testkit/testkit.h"

namespace {

TEST(PathExists, FilesDirectoriesAndLinksExist) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("file"), "");
  ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
  EXPECT_TRUE(pathExists(dir.file("file")));
  EXPECT_TRUE(pathExists(dir.path()));
  EXPECT_TRUE(pathExists(dir.file("dangling")));
}

TEST(PathExists, MissingNamesDoNotExist) {
  testkit::ScopedTempDir dir;
  EXPECT_FALSE(pathExists(dir.file("missing")));
  EXPECT_FALSE(pathExists(dir.file("missing/below")));
  EXPECT_FALSE(pathExists(""));
}

}  // namespace
