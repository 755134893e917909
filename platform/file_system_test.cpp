/*
 * Checks the three name queries against real entries, each test in its own temporary directory.
 * The symbolic links have relative targets, which resolve from the directory that holds the link:
 * "file" is the entry beside it, and "nowhere" is never created.
 */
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
  // The link itself is an entry, so its missing target does not matter here.
  EXPECT_TRUE(pathExists(dir.file("dangling")));
}

TEST(PathLeadsSomewhere, LinksCountOnlyWhenTheyLeadToAnEntry) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("file"), "");
  ASSERT_EQ(symlink("file", dir.file("soft").c_str()), 0);
  ASSERT_EQ(symlink("nowhere", dir.file("dangling").c_str()), 0);
  EXPECT_TRUE(pathLeadsSomewhere(dir.file("file")));
  EXPECT_TRUE(pathLeadsSomewhere(dir.file("soft")));
  EXPECT_TRUE(pathLeadsSomewhere(dir.path()));
  EXPECT_FALSE(pathLeadsSomewhere(dir.file("dangling")));
  EXPECT_FALSE(pathLeadsSomewhere(dir.file("missing")));
}

TEST(PathExists, MissingNamesDoNotExist) {
  testkit::ScopedTempDir dir;
  EXPECT_FALSE(pathExists(dir.file("missing")));
  // The parent is missing too, so the lookup fails before it reaches the last part.
  EXPECT_FALSE(pathExists(dir.file("missing/below")));
  EXPECT_FALSE(pathExists(""));
}

TEST(SameRegularFile, NamesThatLeadToOneFile) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("file"), "");
  testkit::writeFile(dir.file("other"), "");
  ASSERT_EQ(symlink("file", dir.file("soft").c_str()), 0);
  // A hard link is a second directory entry for the same inode.
  ASSERT_EQ(link(dir.file("file").c_str(), dir.file("hard").c_str()), 0);
  EXPECT_TRUE(sameRegularFile(dir.file("file"), dir.file("file")));
  EXPECT_TRUE(sameRegularFile(dir.file("file"), dir.path() + "/./file"));
  EXPECT_TRUE(sameRegularFile(dir.file("file"), dir.file("soft")));
  EXPECT_TRUE(sameRegularFile(dir.file("hard"), dir.file("file")));
  EXPECT_FALSE(sameRegularFile(dir.file("file"), dir.file("other")));
  // Equal names are not enough: stat fails on both, and nothing exists to be shared.
  EXPECT_FALSE(sameRegularFile(dir.file("missing"), dir.file("missing")));
  // Devices are shared by nature.
  EXPECT_FALSE(sameRegularFile("/dev/null", "/dev/null"));
}

}  // namespace
