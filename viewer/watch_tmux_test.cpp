// The live preview in a real terminal: the source is saved while the
// viewer shows it, as an editor saves it.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "testkit/testkit.h"
#include "viewer/tmux_terminal.h"

namespace {

using tmux_terminal::contains;
using tmux_terminal::lineOf;
using tmux_terminal::quoted;
using tmux_terminal::TTmux;

// A first topic longer than the window, so that the place in it shows.
std::string source(const std::string& firstLine) {
  std::string text = ".topic Start=1\n" + firstLine + "\n\n";
  for (int i = 1; i <= 20; ++i) text += " row " + std::to_string(i) + "\n";
  return text +
         "\nSee {Other}.\n"
         ".topic Other=2\n"
         "The other topic\n";
}

class WatchViewer : public ::testing::Test {
 protected:
  void SetUp() override { save(source("First version")); }

  // Saves as editors that write a new file and rename it into place do.
  void save(const std::string& text) {
    testkit::writeFile(dir.file("new.txt"), text);
    ASSERT_EQ(
        std::rename(dir.file("new.txt").c_str(), dir.file("guide.txt").c_str()),
        0);
  }

  void watch(const std::string& args) {
    const std::string command = "LANG=C.UTF-8 TERM=screen " +
                                quoted(KORU_VIEW_BIN) + " --watch " + args;
    if (!terminal.start(command, 60, 12, dir.path()))
      GTEST_SKIP() << "tmux cannot start: " << terminal.startError();
  }

  testkit::ScopedTempDir dir;
  TTmux terminal;
};

TEST_F(WatchViewer, ASaveShowsTheNewTextAtTheSamePlace) {
  watch("guide.txt");
  terminal.waitFor("First version");
  terminal.keys({"Down", "Down", "Down"});
  terminal.waitFor("lines 4-");
  save(source("Second version"));
  // The first lines are above the window: the row at its top tells.
  std::string shown = terminal.waitFor(" row 2");
  EXPECT_EQ(lineOf(shown, 0), " row 2") << shown;
  terminal.keys({"Home"});
  shown = terminal.waitFor("Second version");
  EXPECT_FALSE(contains(shown, "First version")) << shown;
}

TEST_F(WatchViewer, ABrokenSaveKeepsTheLastGoodTextAndListsTheErrors) {
  watch("guide.txt");
  terminal.waitFor("First version");
  save(".topic Start=1\nBroken {reference\n.topicX\n");
  std::string shown = terminal.waitFor("2 errors");
  EXPECT_TRUE(contains(shown, "First version")) << shown;
  terminal.keys({"d"});
  shown = terminal.waitFor("Messages of the last compile");
  EXPECT_TRUE(contains(shown, "guide.txt:2:")) << shown;
  EXPECT_TRUE(contains(shown, "guide.txt:3:")) << shown;
  terminal.keys({"Space"});
  terminal.waitFor("First version");
  // Mended, the source shows again and the count goes.
  save(source("Mended"));
  shown = terminal.waitFor("Mended");
  EXPECT_FALSE(contains(shown, "errors")) << shown;
}

TEST_F(WatchViewer, StaysOnTheTopicItShows) {
  watch("guide.txt Other");
  terminal.waitFor("The other topic");
  std::string text = source("First version");
  text.replace(text.find("The other topic"), 15, "Other, changed");
  save(text);
  terminal.waitFor("Other, changed");
}

TEST(WatchCommandLine, ASourceWithErrorsAtTheStartIsRefused) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("bad.txt"), ".topicX\n");
  const testkit::RunResult run = testkit::runProgram(
      KORU_VIEW_BIN, {"--watch", "bad.txt"}, "", dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_TRUE(contains(run.err, "bad.txt:1:")) << run.err;
}

}  // namespace
