/*
 * Tests temporary siblings, entry locks, exchanges and signal clean-up on real entries, with a
 * fresh directory for each case. Many checks compare a directory's whole listing, so a leftover
 * name fails them as surely as a missing one. The inner blocks matter: their closing brace runs
 * the destructors whose effect the next lines check. Signals are raised in child processes,
 * because they may end the process that gets them.
 */
#include "platform/temporary_sibling.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <set>

#include "platform/entry_lock.h"
#include "platform/exchange_entries.h"
#include "platform/signal_cleanup.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

// Names only, without descending. The set makes the comparison independent of the order in which
// the directory gives its entries.
std::set<std::string> entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.insert(entry.path().filename().string());
  return names;
}

TEST(TemporarySibling, IsRemovedUnlessRenamedIntoPlace) {
  testkit::ScopedTempDir dir;
  const std::string target = dir.file("out.txt");
  std::string name;
  {
    const TTemporarySibling file(target, ".partial-", TSiblingKind::file);
    name = file.path();
    EXPECT_EQ(fs::path(name).filename().string().rfind("out.txt.partial-", 0),
              0u);
    // The infix ".partial-" has 9 characters and the random tail 6, which makes 15.
    EXPECT_EQ(name.size(), target.size() + 15);
    EXPECT_TRUE(fs::is_regular_file(name));
  }
  EXPECT_FALSE(fs::exists(name));
  {
    TTemporarySibling file(target, ".partial-", TSiblingKind::file);
    testkit::writeFile(file.path(), "new");
    ASSERT_TRUE(file.renameOver(target));
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"out.txt"});
  EXPECT_EQ(testkit::readFile(target), "new");
}

TEST(TemporarySibling, AfterAnExchangeRemovesWhatTheTargetHeld) {
  testkit::ScopedTempDir dir;
  const std::string target = dir.file("site");
  fs::create_directory(target);
  testkit::writeFile(dir.file("site/old"), "");
  {
    TTemporarySibling folder(target, ".new-", TSiblingKind::folder);
    testkit::writeFile(folder.path() + "/new", "");
    ASSERT_TRUE(folder.exchangeWith(target));
    // The path is the same as before, but now leads to the folder that was the target; the end of
    // the block removes that one.
    EXPECT_EQ(entries(folder.path()), std::set<std::string>{"old"});
  }
  EXPECT_EQ(entries(dir.path()), std::set<std::string>{"site"});
  EXPECT_EQ(entries(target), std::set<std::string>{"new"});
}

// A sibling is stale when nobody holds it locked and its maker's marker
// says it is one; its age never counts.
TEST(TemporarySibling, RemovesOnlyStaleSiblings) {
  testkit::ScopedTempDir dir;
  const std::string target = dir.file("site");
  // Its name has the right shape too; only its lock keeps it from being offered.
  const TTemporarySibling alive(target, ".new-", TSiblingKind::folder);
  // Only the first fits: "foreign" has seven characters and "x" one instead of six, the fourth
  // name has another infix and the last another target.
  for (const char* name : {"site.new-abc123", "site.new-foreign", "site.new-x",
                           "site.old-abc123", "other.new-abc123"})
    fs::create_directory(dir.file(name));
  // The name fits, but it is a file where folders are asked for.
  testkit::writeFile(dir.file("site.new-ABC456"), "a file");
  std::vector<std::string> offered;
  const auto removed = TTemporarySibling::removeStale(
      target, ".new-", TSiblingKind::folder, [&](const std::string& name) {
        offered.push_back(name);
        return fs::remove(name);
      });
  EXPECT_EQ(offered, std::vector<std::string>{dir.file("site.new-abc123")});
  EXPECT_EQ(removed, offered);
  EXPECT_TRUE(fs::exists(alive.path()));
  // Seven entries were made, the living sibling among them, and one was removed.
  EXPECT_EQ(entries(dir.path()).size(), 6u);
}

TEST(EntryLock, OneHolderAtATime) {
  testkit::ScopedTempDir dir;
  {
    const TEntryLock first = TEntryLock::waitFor(dir.path());
    ASSERT_EQ(first.state(), TEntryLock::TState::held);
    // The lock keeps out a second try even from the process that holds it.
    EXPECT_EQ(TEntryLock::tryFor(dir.path()).state(), TEntryLock::TState::busy);
  }
  EXPECT_EQ(TEntryLock::tryFor(dir.path()).state(), TEntryLock::TState::held);
  EXPECT_EQ(TEntryLock::tryFor(dir.file("missing")).state(),
            TEntryLock::TState::unavailable);
}

TEST(ExchangeEntries, SwapsTwoFoldersEitherWay) {
  for (const auto exchange : {exchangeEntries, exchangeEntriesByRenames}) {
    testkit::ScopedTempDir dir;
    fs::create_directory(dir.file("a"));
    fs::create_directory(dir.file("b"));
    testkit::writeFile(dir.file("a/from-a"), "");
    testkit::writeFile(dir.file("b/from-b"), "");
    ASSERT_TRUE(exchange(dir.file("a"), dir.file("b")));
    EXPECT_EQ(entries(dir.file("a")), std::set<std::string>{"from-b"});
    EXPECT_EQ(entries(dir.file("b")), std::set<std::string>{"from-a"});
    EXPECT_FALSE(exchange(dir.file("a"), dir.file("missing")));
    EXPECT_FALSE(exchange(dir.file("missing"), dir.file("a")));
    // The failed exchanges must leave no intermediate name behind either.
    EXPECT_EQ(entries(dir.path()), (std::set<std::string>{"a", "b"}));
  }
}

// The clean-up runs when the signal arrives, or once a hold ends, and the
// signal then ends the process as it would have.
TEST(SignalCleanup, RemovesTheEntriesAndEndsAsTheSignalSays) {
  testkit::ScopedTempDir dir;
  const testkit::RunResult ended = testkit::runInChild([&] {
    testkit::writeFile(dir.file("file"), "");
    fs::create_directories(dir.file("folder/below"));
    const TSignalCleanup file(dir.file("file"));
    const TSignalCleanup folder(dir.file("folder"));
    {
      const TSignalCleanupHold hold;
      // The hold puts the clean-up off, so raise returns and the next line still writes its file.
      // That file was never registered and survives as proof.
      std::raise(SIGTERM);
      testkit::writeFile(dir.file("written during the hold"), "");
    }
    // Keeps the body from returning, which would end the child with 0.
    for (;;) pause();
  });
  // SIGTERM is 15, so this is 143.
  EXPECT_EQ(ended.exitCode, 128 + SIGTERM);
  EXPECT_EQ(entries(dir.path()),
            std::set<std::string>{"written during the hold"});

  // A signal the caller ignores stays ignored.
  const testkit::RunResult ignored = testkit::runInChild([&] {
    std::signal(SIGHUP, SIG_IGN);
    const TSignalCleanup file(dir.file("written during the hold"));
    std::raise(SIGHUP);
  });
  EXPECT_EQ(ignored.exitCode, 0);
  // The body has returned by then, so this also shows that the end of a TSignalCleanup leaves its
  // entry in place.
  EXPECT_TRUE(fs::exists(dir.file("written during the hold")));
}

}  // namespace
