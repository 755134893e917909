/*
 * Runs THtmlSiteFolder against real folders and checks what is left on disk afterwards. A test
 * gives it a target inside its own temporary folder, writes pages, then commits, abandons the run
 * or expects a THtmlExportError. Most checks list two levels: the target, to see which entries
 * were replaced or kept, and its parent, to see that no working folder stays beside it. Since the
 * destructor does part of the cleaning up, the site object must go out of scope before the parent
 * is listed.
 */
#include "viewer/html_site_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <thread>

#include "platform/entry_lock.h"

#include "testkit/testkit.h"

namespace {

// The names in a folder, sorted.
std::set<std::string> entries(const std::string& folder) {
  // A directory iterator gives no fixed order, so a set makes the result comparable. Names
  // beginning with a dot are included, which is why the marker turns up in the expected sets.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

// Makes one whole run with index.html as its only page. The empty string expected from commit
// means that the old site, if there was one, was removed without a warning.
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
    // Before commit the page exists only in the new folder beside the target, so the target's name
    // must still be free.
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
    // The trailing slash names the same target as before. Leaving the block without commit runs
    // the destructor, which has to remove the half-written folder and leave the old page alone.
    THtmlSiteFolder site(dir.file("site/"), false);
    site.writeFile("index.html", "half");
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});
  EXPECT_EQ(testkit::readFile(dir.file("site/index.html")), "old");
}

TEST(HtmlSiteFolder, ReplacesItsOwnSitesAndEmptyFolders) {
  testkit::ScopedTempDir dir;
  {
    THtmlSiteFolder site(dir.file("site"), false);
    site.writeFile("index.html", "old");
    // The marker lists this page as written by the export, so the next run, which does not write
    // it, must drop it rather than keep it as the user's.
    site.writeFile("gone.html", "old");
    EXPECT_EQ(site.commit(), "");
  }
  writeSite(dir.file("site"), false, "new");
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});
  EXPECT_EQ(entries(dir.file("site")),
            (std::set<std::string>{".koru-view-site", "index.html"}));
  EXPECT_EQ(testkit::readFile(dir.file("site/index.html")), "new");
  // The text is compared whole because later runs read the list back from it. The marker does not
  // list itself.
  EXPECT_EQ(
      testkit::readFile(dir.file("site/.koru-view-site")),
      "This folder is a help site written by koru-view --html. koru-view\n"
      "replaces it when a site is written to the same place again.\n"
      "\nIt keeps the entries it did not write. It wrote these:\n"
      "index.html\n");

  // An empty folder has no marker, yet it can be replaced without force because nothing in it can
  // be lost.
  std::filesystem::create_directory(dir.file("empty"));
  writeSite(dir.file("empty"), false, "new");
  EXPECT_EQ(testkit::readFile(dir.file("empty/index.html")), "new");
}

// What the user added to a site is kept when it is written again: the
// marker lists what the export wrote. A marker without the list, from before
// there was one, leaves the pages, stylesheet and script to the export.
TEST(HtmlSiteFolder, KeepsWhatTheUserAddedToASite) {
  testkit::ScopedTempDir dir;
  const std::string site = dir.file("site");
  writeSite(site, false, "old");
  // These entries are added after the first commit, so the marker's list has only index.html and
  // the second run must carry them over.
  std::filesystem::create_directory(dir.file("site/.git"));
  testkit::writeFile(dir.file("site/.git/HEAD"), "ref");
  testkit::writeFile(dir.file("site/CNAME"), "help.example.org");
  testkit::writeFile(dir.file("site/notes.html"), "mine");
  writeSite(site, false, "new");
  EXPECT_EQ(entries(site),
            (std::set<std::string>{".git", ".koru-view-site", "CNAME",
                                   "index.html", "notes.html"}));
  EXPECT_EQ(testkit::readFile(dir.file("site/.git/HEAD")), "ref");
  EXPECT_EQ(testkit::readFile(dir.file("site/notes.html")), "mine");

  // A page of the new site may not take the name of the user's entry.
  try {
    THtmlSiteFolder clash(site, false);
    // Differs from the user's notes.html only in case, and still counts as a clash: where the file
    // system ignores case, the two would be one file.
    clash.writeFile("Notes.html", "new");
    clash.commit();
    ADD_FAILURE() << "replaced the user's notes.html";
  } catch (const THtmlExportError& error) {
    EXPECT_EQ(error.what(), site +
                                ": the new site has pages of the names of "
                                "entries it did not write: notes.html; move "
                                "them away");
  }
  EXPECT_EQ(testkit::readFile(dir.file("site/notes.html")), "mine");
  // The exception destroyed the uncommitted site on its way to the handler, so its new folder must
  // be gone too.
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});

  // Takes the list out of the marker. Now notes.html counts as a page of the export and goes,
  // while .git and CNAME are still kept.
  testkit::writeFile(dir.file("site/.koru-view-site"), "written before\n");
  writeSite(site, false, "newer");
  EXPECT_EQ(entries(site), (std::set<std::string>{".git", ".koru-view-site",
                                                  "CNAME", "index.html"}));
}

// Leftovers of runs killed outright go once nothing holds them: what the run
// wrote is removed, what it was keeping of the user's stays.
TEST(HtmlSiteFolder, RemovesWhatKilledRunsLeft) {
  testkit::ScopedTempDir dir;
  const std::string marker = "/" + std::string(siteMarkerName);
  // Four leftovers, four outcomes to tell apart: abc123 and def456 have a marker without a list
  // and hold only a page or a stylesheet, so they go whole; nomark has no marker and is left
  // alone; ghi789 lists page.html, so it loses that page but keeps CNAME and the marker.
  for (const char* left : {"site.new-abc123", "site.old-def456",
                           "site.new-nomark", "site.new-ghi789"})
    std::filesystem::create_directory(dir.file(left));
  testkit::writeFile(dir.file("site.new-abc123") + marker, "");
  testkit::writeFile(dir.file("site.new-abc123/page.html"), "");
  testkit::writeFile(dir.file("site.old-def456") + marker, "");
  testkit::writeFile(dir.file("site.old-def456/style.css"), "");
  testkit::writeFile(dir.file("site.new-ghi789") + marker,
                     "\nIt keeps the entries it did not write. It wrote "
                     "these:\npage.html\n");
  testkit::writeFile(dir.file("site.new-ghi789/page.html"), "");
  testkit::writeFile(dir.file("site.new-ghi789/CNAME"), "the user's");
  writeSite(dir.file("site"), false, "new");
  EXPECT_EQ(
      entries(dir.path()),
      (std::set<std::string>{"site", "site.new-nomark", "site.new-ghi789"}));
  EXPECT_EQ(entries(dir.file("site.new-ghi789")),
            (std::set<std::string>{".koru-view-site", "CNAME"}));
}

// Two runs into one folder take turns to put their sites in place.
TEST(HtmlSiteFolder, WaitsWhileAnotherRunCommits) {
  testkit::ScopedTempDir dir;
  // Declared outside the block so that join comes after the lock is released; joining while
  // holding it would wait forever.
  std::thread second;
  {
    // The lock is on the folder that holds the target, not on the target, which does not exist
    // yet.
    const TEntryLock otherRun = TEntryLock::waitFor(dir.path());
    // Must come before the thread starts: a failed ASSERT returns from the test, and destroying a
    // thread that is still joinable ends the program.
    ASSERT_EQ(otherRun.state(), TEntryLock::TState::held);
    second = std::thread([&] { writeSite(dir.file("site"), false, "new"); });
    // Gives the second run time to reach its commit. If it is slower than that, the check below
    // still holds.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(testkit::fileExists(dir.file("site")));
  }
  second.join();
  EXPECT_EQ(testkit::readFile(dir.file("site/index.html")), "new");
}

TEST(HtmlSiteFolder, OtherFoldersOnlyWithForce) {
  testkit::ScopedTempDir dir;
  std::filesystem::create_directory(dir.file("docs"));
  testkit::writeFile(dir.file("docs/mine.txt"), "keep");
  try {
    // The constructor alone must refuse, before any page is written.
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
  // Without a marker nothing tells the user's entries apart, so force replaces the folder whole
  // and mine.txt is not kept.
  writeSite(dir.file("docs"), true, "new");
  EXPECT_EQ(entries(dir.file("docs")),
            (std::set<std::string>{".koru-view-site", "index.html"}));
}

TEST(HtmlSiteFolder, RefusesWhatIsNotAFolder) {
  if (testkit::testsRunOnWindows())
    GTEST_SKIP() << "Windows programs make no symbolic links";
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("file"), "keep");
  // The link leads to a real folder, but the target itself must be one, so it is refused like a
  // plain file.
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
      // Never, even with force: what the site is made from, and a mount
      // point, whose folder cannot be swapped.
      {dir.path(), dir.path() + ": holds " + dir.file("file") +
                       ", which the site is made from"},
      {"/proc", "/proc: is a mount point; name a folder inside it"},
  };
  // Force is on throughout, so these refusals cannot be overridden. The link and the path ending
  // in /.. also lead to folders holding the input file, yet their messages show that the kind and
  // name of the target are checked first.
  for (const auto& c : cases) {
    try {
      THtmlSiteFolder site(c.target, true, {dir.file("file")});
      ADD_FAILURE() << c.target;
    } catch (const THtmlExportError& error) {
      EXPECT_EQ(error.what(), c.message);
    }
  }
  EXPECT_EQ(testkit::readFile(dir.file("file")), "keep");
  // No refused run may leave a new folder here, and the link itself must survive.
  EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"file", "link"}));
}

}  // namespace
