/*
 * Compares the four parts that dividePath writes with the expected ones, mostly through divided,
 * which supplies buffers of exactly the declared capacities. A table covers short paths; the other
 * tests take parts that overflow or just fill their buffers, and null outputs.
 */
#include "util/divide_path.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Parts {
  std::string drive, directory, name, extension;
  bool operator==(const Parts&) const = default;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of Parts;
// failures then show the four parts.
void PrintTo(const Parts& p, std::ostream* os) {
  *os << "{" << p.drive << "|" << p.directory << "|" << p.name << "|"
      << p.extension << "}";
}

Parts divided(const std::string& path) {
  char drive[driveCapacity], directory[pathPartCapacity],
      name[pathPartCapacity], extension[pathPartCapacity];
  dividePath(path.c_str(), drive, directory, name, extension);
  // Each string is built up to the terminator, so this relies on every buffer having been
  // terminated.
  return {drive, directory, name, extension};
}

struct Case {
  const char* path;
  Parts parts;
};

const Case cases[] = {
    {"", {"", "", "", ""}},
    {"C:", {"C:", "", "", ""}},
    {"C:NAME", {"C:", "", "NAME", ""}},
    {"A:\\DIR\\SUB\\", {"A:", "\\DIR\\SUB\\", "", ""}},
    {"dir.d\\file", {"", "dir.d\\", "file", ""}},  // a dot in a directory
    {"/x/b.txt", {"", "/x/", "b", ".txt"}},
    {"x/y\\z.h", {"", "x/y\\", "z", ".h"}},  // both separators
    {"a.b.c", {"", "", "a.b", ".c"}},        // only the last dot counts
    {".hlp", {"", "", ".hlp", ""}},          // a leading dot is no extension
    {"..x", {"", "", ".", ".x"}},
    {"name.", {"", "", "name", "."}},  // a trailing dot is an extension
    {":x", {"", "", ":x", ""}},        // no drive letter before the colon
    {"ab:c", {"", "", "ab:c", ""}},    // only one character makes a drive
    {"1:f", {"1:", "", "f", ""}},      // the drive need not be a letter
    {"C:dir/f.", {"C:", "dir/", "f", "."}},
};

TEST(DividePath, Table) {
  for (const Case& c : cases) EXPECT_EQ(divided(c.path), c.parts) << c.path;
}

TEST(DividePath, OverlongDirectoryIsCutWithoutShiftingTheName) {
  // The directory has 300 characters, of which 255 fit beside the terminator. The name is still
  // found because its start is taken from the path, not from the cut copy.
  const std::string directory = std::string(299, 'd') + "/";
  const Parts parts = divided(directory + "file.txt");
  EXPECT_EQ(parts.directory, directory.substr(0, 255));
  EXPECT_EQ(parts.name, "file");
  EXPECT_EQ(parts.extension, ".txt");
}

TEST(DividePath, OverlongNameAndExtensionAreCutToTheirCapacity) {
  const std::string name(300, 'n');
  const std::string extension = "." + std::string(300, 'e');
  const Parts parts = divided(name + extension);
  EXPECT_EQ(parts.name, name.substr(0, 255));
  EXPECT_EQ(parts.extension, extension.substr(0, 255));
}

TEST(DividePath, PartsThatFitGiveBackTheInput) {
  // Directory, name and extension have 255 characters each, the most that fit.
  const std::string path = "Z:" + std::string(254, 'd') + "\\" +
                           std::string(255, 'n') + "." + std::string(254, 'e');
  const Parts parts = divided(path);
  EXPECT_EQ(parts.drive + parts.directory + parts.name + parts.extension, path);
}

TEST(DividePath, NullOutputsAreSkipped) {
  char name[pathPartCapacity];
  // Drive and directory are still stepped over when their outputs are null.
  dividePath("C:\\dir\\file.ext", nullptr, nullptr, name, nullptr);
  EXPECT_STREQ(name, "file");
}

}  // namespace
