/*
 * Writes small sites into scratch folders and checks what is on disk after a commit, an abandoned
 * write or a refusal. Besides the target, the tests list the folder around it: the new site is
 * built beside the target and the old one is renamed aside, so a leftover of either would show
 * there as an extra name. writeSite does a whole write and commit for tests that need a finished
 * site.
 */
#include "viewer/html_site_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "testkit/testkit.h"

namespace {

// The names in a folder, sorted.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// The empty string expected from commit means that an old site, if there was one, could be removed
// too; a warning fails the test.
void writeSite(const std::string& target, bool force, const std::string& page) {
  THtmlSiteFolder site(target, force);
  site.writeFile("index.html", page);
  EXPECT_EQ(site.commit(), "");
}

TEST(HtmlSiteFolder, NewSiteAppearsOnlyOnCommit) {
  testkit::ScopedTempDir dir;
  {
    THtmlSiteFolder site(dir.file("site"), false);
    site.writeFile("index.html", "new");
    EXPECT_FALSE(testkit::fileExists(dir.file("site")));
    EXPECT_EQ(site.commit(), "");
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});
  EXPECT_EQ(entries(dir.file("site")),
            (std::set<std::string>{".koru-view-site", "index.html"}));
  EXPECT_EQ(testkit::readFile(dir.file("site/index.html")), "new");
}

TEST(HtmlSiteFolder, AbandonedSiteLeavesNothing) {
  testkit::ScopedTempDir dir;
  writeSite(dir.file("site"), false, "old");
  {
    // The trailing slash still names the folder "site". The block ends without a commit, so the
    // destructor has run before the checks below.
    THtmlSiteFolder site(dir.file("site/"), false);
    site.writeFile("index.html", "half");
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});
  EXPECT_EQ(testkit::readFile(dir.file("site/index.html")), "old");
}

TEST(HtmlSiteFolder, ReplacesItsOwnSitesAndEmptyFolders) {
  testkit::ScopedTempDir dir;
  writeSite(dir.file("site"), false, "old");
  // The second site does not write this page, so it would remain if commit merged files into the
  // old folder instead of replacing it.
  testkit::writeFile(dir.file("site/stale.html"), "");
  writeSite(dir.file("site"), false, "new");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});
  EXPECT_EQ(entries(dir.file("site")),
            (std::set<std::string>{".koru-view-site", "index.html"}));
  EXPECT_EQ(testkit::readFile(dir.file("site/index.html")), "new");

  // An empty folder holds no marker, yet is replaced with force false.
  std::filesystem::create_directory(dir.file("empty"));
  writeSite(dir.file("empty"), false, "new");
  EXPECT_EQ(testkit::readFile(dir.file("empty/index.html")), "new");
}

TEST(HtmlSiteFolder, OtherFoldersOnlyWithForce) {
  testkit::ScopedTempDir dir;
  std::filesystem::create_directory(dir.file("docs"));
  testkit::writeFile(dir.file("docs/mine.txt"), "keep");
  try {
    THtmlSiteFolder site(dir.file("docs"), false);
    FAIL() << "replaced a folder that is not a site";
  } catch (const THtmlExportError& error) {
    EXPECT_EQ(error.what(),
              dir.file("docs") +
                  ": exists and is not a site written by koru-view; --force "
                  "replaces it");
  }
  EXPECT_EQ(testkit::readFile(dir.file("docs/mine.txt")), "keep");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"docs"});
  writeSite(dir.file("docs"), true, "new");
  EXPECT_EQ(entries(dir.file("docs")),
            (std::set<std::string>{".koru-view-site", "index.html"}));
}

TEST(HtmlSiteFolder, RefusesWhatIsNotAFolder) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("file"), "keep");
  // The link leads to a real folder, so the refusal shows that the check looks at the link itself.
  std::filesystem::create_directory_symlink(dir.path(), dir.file("link"));
  const struct {
    std::string target;
    std::string message;
  } cases[] = {
      {dir.file("file"), dir.file("file") + ": exists and is not a folder"},
      {dir.file("link"), dir.file("link") + ": exists and is not a folder"},
      {".", ".: cannot be replaced; name the site's folder"},
      {dir.path() + "/..",
       dir.path() + "/..: cannot be replaced; name the site's folder"},
      {dir.file("missing/site"),
       dir.file("missing/site") +
           ": cannot create a folder beside it: No such file or directory"},
  };
  for (const auto& c : cases) {
    try {
      // force is true for every case: it lifts the marker rule, but not the demand for a folder
      // that can be replaced.
      THtmlSiteFolder site(c.target, true);
      // ADD_FAILURE lets the loop go on to the remaining cases, where FAIL would leave the test.
      ADD_FAILURE() << c.target;
    } catch (const THtmlExportError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(testkit::readFile(dir.file("file")), "keep");
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"file", "link"}));
}

}  // namespace
