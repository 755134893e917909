// The interactive viewer in a real terminal: tmux runs it at a fixed size,
// send-keys types and capture-pane reads the screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <csignal>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"
#include "viewer/tmux_terminal.h"

namespace {

using namespace std::chrono_literals;
using tmux_terminal::contains;
using tmux_terminal::lineOf;
using tmux_terminal::quoted;
using tmux_terminal::TTmux;

// A fixture source: a first topic longer than the window with references
// at its top and bottom, one to a name no topic defines.
constexpr const char* fixtureSource =
    ".topic Start=1\n"
    "Start of the test help\n"
    "\n"
    "First see {Second} and {Missing topic:Nowhere}.\n"
    " fixed line 1\n fixed line 2\n fixed line 3\n fixed line 4\n"
    " fixed line 5\n fixed line 6\n fixed line 7\n fixed line 8\n"
    " fixed line 9\n fixed line 10\n fixed line 11\n fixed line 12\n"
    "\n"
    "The end refers to {Third}.\n"
    ".topic Second=2\n"
    "The second topic talks about a unicorn.\n"
    "\n"
    "Back to {Start}.\n"
    ".topic Third=3, Zebra\n"
    "A wrapped paragraph, long enough to flow again when the window gets\n"
    "narrower: its words fill the width of the window.\n"
    ".topic Wide=5\n"
    "Wide table\n"
    "\n"
    " 0123456789 0123456789 0123456789 0123456789 end\n";

// Each test gets its own directory with the fixture compiled to test.HLP, and a terminal of 60 by
// 12 unless it asks for another size: 11 rows of text and the status line. The viewer answers keys
// in its own time, so the tests wait for a text that only the new screen shows before they check
// the rest. Rows given to lineOf count from 0, which makes row 11 the status line.
class InteractiveViewer : public ::testing::Test {
 protected:
  void SetUp() override {
    testkit::writeFile(dir.file("test.txt"), fixtureSource);
    const testkit::RunResult compiled =
        testkit::runKoru({"test.txt"}, "", dir.path());
    // A fatal failure in SetUp keeps the test body from running, so no test starts without its
    // help file.
    ASSERT_EQ(compiled.exitCode, 0) << compiled.out;
  }

  // Runs the viewer with the arguments at the size.
  void view(const std::string& args, int width = 60, int height = 12) {
    // The locale and terminal type are fixed because the expected characters and escape sequences
    // depend on them.
    const std::string command =
        "LANG=C.UTF-8 TERM=screen " + quoted(KORU_VIEW_BIN) + " " + args;
    if (!terminal.start(command, width, height, dir.path())) {
      GTEST_SKIP() << "tmux cannot start: " << terminal.startError();
    }
  }

  testkit::ScopedTempDir dir;
  // Declared after dir and so destroyed before it: the directory outlasts the terminal working in
  // it.
  TTmux terminal;
};

TEST_F(InteractiveViewer, FirstScreen) {
  view("test.HLP");
  const std::string shown = terminal.waitFor("Start of the test help #1");
  // The topic has 17 lines: title, blank, the line with two references, 12 fixed lines, blank and
  // the last line. The window holds 11 of them.
  EXPECT_EQ(shown,
            "Start of the test help\n"
            "\n"
            "First see Second and Missing topic.\n"
            " fixed line 1\n"
            " fixed line 2\n"
            " fixed line 3\n"
            " fixed line 4\n"
            " fixed line 5\n"
            " fixed line 6\n"
            " fixed line 7\n"
            " fixed line 8\n"
            " Start of the test help #1  lines 1-11/17      ?:keys q:quit\n");
  // The first reference is selected, in reverse; the other is highlighted.
  const std::string styled = terminal.screen(true);
  // In the escape sequences 7 is reverse, 1 bold and 33 yellow.
  EXPECT_TRUE(contains(styled, "\x1b[7mSecond")) << styled;
  EXPECT_TRUE(contains(styled, "\x1b[1m\x1b[33mMissing")) << styled;
}

TEST_F(InteractiveViewer, TabMovesTheSelectionAndScrollsToIt) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  terminal.keys({"Tab"});
  terminal.waitFor("\x1b[7mMissing", true);
  terminal.keys({"Tab"});
  std::string shown = terminal.waitFor("lines 7-17/17");
  EXPECT_EQ(lineOf(shown, 10), "The end refers to Third.") << shown;
  EXPECT_TRUE(contains(terminal.screen(true), "\x1b[7mThird"));
  terminal.keys({"Tab"});  // round to the first one, just brought on screen
  shown = terminal.waitFor("lines 3-13/17");
  EXPECT_TRUE(contains(terminal.screen(true), "\x1b[7mSecond"));
  terminal.keys({"BTab"});
  // Back from the first reference leads round to the last one.
  terminal.waitFor("lines 7-17/17");
}

TEST_F(InteractiveViewer, FollowingAReferenceAndComingBack) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  // Down scrolls by one line, so that coming back can be seen to restore a position other than the
  // top.
  terminal.keys({"Down", "Tab"});
  terminal.keys({"Enter"});
  std::string shown = terminal.waitFor("No help");
  terminal.keys({"BSpace"});
  shown = terminal.waitFor("Start of the test help #1  lines 2-12");
  EXPECT_TRUE(contains(terminal.screen(true), "\x1b[7mMissing"))
      << "the selection comes back too";
  // From the restored selection, Missing topic, one step back is Second.
  terminal.keys({"BTab", "Enter"});
  shown = terminal.waitFor("The second topic talks");
  EXPECT_EQ(lineOf(shown, 0), "The second topic talks about a unicorn.");
  terminal.keys({"BSpace"});
  terminal.waitFor("Start of the test help #1  lines 2-12");
  // A click on a reference follows it; Alt-Left goes back.
  terminal.keys({"Up", "Tab"});
  terminal.bytes({"1b", "5b", "4d", "20", "2b", "23"});  // press at 10, 2
  terminal.waitFor("The second topic talks");
  terminal.keys({"M-Left"});
  terminal.waitFor("Start of the test help #1");
}

TEST_F(InteractiveViewer, AMissingTargetShowsTheNoHelpTopic) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  terminal.keys({"Tab", "Enter"});
  const std::string shown = terminal.waitFor("No help available");
  EXPECT_EQ(lineOf(shown, 1), " No help available in this context.");
  // rfind with position 0 can match only at the start, so this tests how the status line begins.
  EXPECT_EQ(lineOf(shown, 11).rfind(" No help: the reference", 0), 0u);
}

TEST_F(InteractiveViewer, ResizingFlowsTheTextAgain) {
  // Zebra carries no number in the source and gets 4, the one after Third's 3.
  view("test.HLP Zebra", 40);
  std::string shown = terminal.waitFor("Third #4");
  // This line is exactly 40 characters long and fills the window.
  EXPECT_EQ(lineOf(shown, 0), "A wrapped paragraph, long enough to flow");
  terminal.resize(30, 12);
  shown = terminal.waitFor("lines 1-5/5");
  // The line has 25 characters; " enough" would make 32, too many for 30.
  EXPECT_EQ(lineOf(shown, 0), "A wrapped paragraph, long");
  EXPECT_EQ(lineOf(shown, 1), "enough to flow again when the");
  terminal.resize(60, 12);
  shown = terminal.waitFor("lines 1-3/3");
  // With 55 characters, " window" would make 62, over the 60 there are.
  EXPECT_EQ(lineOf(shown, 0),
            "A wrapped paragraph, long enough to flow again when the");
}

TEST_F(InteractiveViewer, SearchFindsTextInAnotherTopic) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  terminal.keys({"/", "unicorn"});
  // Makes sure the prompt has taken the whole word before Enter is sent.
  terminal.waitFor("/unicorn");
  terminal.keys({"Enter"});
  const std::string shown = terminal.waitFor("The second topic talks");
  EXPECT_EQ(lineOf(shown, 0), "The second topic talks about a unicorn.");
  // Black on yellow, codes 30 and 43, marks what the search found.
  EXPECT_TRUE(contains(terminal.screen(true), "\x1b[30m\x1b[43municorn"));
  // No topic holds this word, so the search has to go through the whole file before it can say so.
  terminal.keys({"/", "dragon", "Enter"});
  terminal.waitFor("Not found: dragon");
}

TEST_F(InteractiveViewer, TheIndexListsTheNames) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  terminal.keys({"i"});
  const std::string shown = terminal.waitFor(" Topics");
  // Each name with its number and its topic's title, once.
  EXPECT_EQ(lineOf(shown, 1),
            "  Second  2  The second topic talks about a unicorn.");
  EXPECT_EQ(lineOf(shown, 2), "  Start   1  Start of the test help");
  // The title of this topic is Third as well, so the row does not repeat it; the Zebra row, for
  // the same text, does show it.
  EXPECT_EQ(lineOf(shown, 3), "  Third   3");
  EXPECT_EQ(lineOf(shown, 4), "  Wide    5  Wide table");
  EXPECT_EQ(lineOf(shown, 5), "  Zebra   4  Third");
  // The filter matches titles too.
  terminal.keys({"u", "n", "i"});
  EXPECT_EQ(lineOf(terminal.waitFor("1/1  uni"), 1),
            "  Second  2  The second topic talks about a unicorn.");
  // Three BSpace clear the filter. A small z is enough to find Zebra, and no other name or title
  // has that letter.
  terminal.keys({"BSpace", "BSpace", "BSpace", "z", "Enter"});
  terminal.waitFor("Third #4  lines");
}

TEST_F(InteractiveViewer, TextIsDecodedAsTheEncodingSays) {
  // The text mixes a lone Latin-1 byte, E9, with two UTF-8 pairs, so each encoding shows it
  // differently. The literal is split after \x9F because the e that follows would be read as one
  // more hex digit.
  testkit::writeFile(dir.file("coded.txt"),
                     ".topic Coded=1\n"
                     "caf\xE9 and Gr\xC3\xBC\xC3\x9F"
                     "e, see {two words:Coded}\n");
  ASSERT_EQ(testkit::runKoru({"coded.txt"}, "", dir.path()).exitCode, 0);
  struct {
    std::string args;
    std::string line;
  } const cases[] = {
      // Not UTF-8: the lone byte is the replacement character. The blanks
      // of a reference show as blanks.
      {"coded.HLP", "caf\uFFFD and Gr\u00FC\u00DFe, see two words"},
      {"--encoding latin1 coded.HLP", "caf\u00E9 and Gr\u00C3\u00BC\u00C3"},
  };
  for (const auto& c : cases) {
    TTmux screen;
    if (!screen.start(
            "LANG=C.UTF-8 TERM=screen " + quoted(KORU_VIEW_BIN) + " " + c.args,
            60, 12, dir.path())) {
      GTEST_SKIP() << "tmux cannot start: " << screen.startError();
    }
    // Only the beginning is compared: in Latin-1 the byte after the last expected character, 9F,
    // is a control character, and the expected text stops before it.
    EXPECT_EQ(lineOf(screen.waitFor("lines 1-1/1"), 0).substr(0, c.line.size()),
              c.line)
        << c.args;
  }
}

TEST_F(InteractiveViewer, EveryWayOutRestoresTheTerminal) {
  // A shell reports an end by signal as 128 plus its number: 130 for SIGINT, 2, and 143 for
  // SIGTERM, 15.
  struct {
    std::vector<std::string> keys;  // empty: a termination signal
    int status;
  } const cases[] = {
      {{"q"}, 0},
      {{"Escape"}, 0},  // a lone Esc, at once
      {{"C-c"}, 130},
      {{}, 143},
  };
  for (const auto& c : cases) {
    testkit::ScopedTempDir scratch;
    TTmux screen;
    // The viewer runs in the background so that the shell can write down its process number for
    // the signal case. Its input is named because a shell without job control gives background
    // commands /dev/null, which the viewer refuses as no terminal. The stty calls save the
    // terminal's settings before and after, and the sleep keeps the terminal open to be read.
    const std::string command = "stty -g >before; LANG=C.UTF-8 TERM=screen " +
                                quoted(KORU_VIEW_BIN) + " " +
                                quoted(dir.file("test.HLP")) +
                                " </dev/tty & echo $! >pid; wait $!; rc=$?; "
                                "stty -g >after; echo \"[ended $rc]\"; "
                                "sleep 60";
    if (!screen.start(command, 60, 12, scratch.path())) {
      GTEST_SKIP() << "tmux cannot start: " << screen.startError();
    }
    // Keys are sent only once the viewer is up, or they would reach the terminal before it has set
    // its modes.
    screen.waitFor("Start of the test help #1");
    // An escape sequence the viewer does not know does nothing.
    screen.bytes({"1b", "5b", "31", "3b", "35", "43"});
    if (c.keys.empty()) {
      const std::string pid = testkit::readFile(scratch.file("pid"));
      ::kill(std::stoi(pid), SIGTERM);
    } else {
      screen.keys(c.keys);
    }
    // The shell prints this after writing the second stty file, so both files are complete when
    // they are compared.
    const std::string shown = screen.waitFor("[ended ");
    EXPECT_TRUE(contains(shown, "[ended " + std::to_string(c.status) + "]"))
        << shown;
    // The viewer's screen must be gone, with the shell's own output showing again.
    EXPECT_FALSE(contains(shown, "Start of the test help")) << shown;
    EXPECT_EQ(testkit::readFile(scratch.file("before")),
              testkit::readFile(scratch.file("after")));
  }
}

TEST_F(InteractiveViewer, TopicsInFileOrderAndCompletion) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  terminal.keys({"]"});
  terminal.waitFor("The second topic talks");
  terminal.keys({"C-n"});
  // Reached by walking the file, the record shows the lowest context that leads to it, 3; reached
  // by the name Zebra below, it shows 4.
  terminal.waitFor("Third #3");
  terminal.keys({"["});
  terminal.waitFor("The second topic talks");
  terminal.keys({"C-p"});
  terminal.waitFor("Start of the test help #1");
  // Tab completes a name in the go-to prompt, and a title leads there too.
  terminal.keys({"g", "Ze", "Tab"});
  terminal.waitFor("Go to topic: Zebra");
  terminal.keys({"Enter"});
  terminal.waitFor("Third #4");
  // Typed in small letters, the beginning of the title "Wide table" is completed too, although the
  // topic's name is Wide.
  terminal.keys({"g", "wide t", "Tab", "Enter"});
  terminal.waitFor("Wide table #5");
  terminal.keys({"t"});  // no Contents: the first topic
  terminal.waitFor("Start of the test help #1");
}

TEST_F(InteractiveViewer, SearchBackwardWithPatternsAndHistory) {
  view("test.HLP");
  terminal.waitFor("Start of the test help #1");
  terminal.keys({"/", "fixed line [78]", "Enter"});
  // The match shown stands out from the others the pattern finds.
  const std::string styled =
      terminal.waitFor("\x1b[1m\x1b[30m\x1b[43mfixed line 7", true);
  // The other match has the same colours without the bold code, 1, that stands before the current
  // one. The blank in front rules out a bold code there.
  EXPECT_TRUE(contains(styled, " \x1b[30m\x1b[43mfixed line 8")) << styled;
  terminal.keys({"\\", "Up", "Enter"});  // back past the first, to the last
  terminal.waitFor("Search wrapped to the end of the file.");
  terminal.keys({"/", "Unicorn", "Enter"});  // a capital: case counts
  terminal.waitFor("Not found: Unicorn");
  // Two steps up the history pass Unicorn and reach the pattern used before it.
  terminal.keys({"/", "Up", "Up"});
  terminal.waitFor("/fixed line [78]");
}

TEST_F(InteractiveViewer, WideLinesScrollAndANarrowStatusLine) {
  view("test.HLP Wide", 30, 8);
  std::string shown = terminal.waitFor(" ? q");
  // The table line is 48 characters long: 29 of them fit beside the ">", which takes the last
  // column to show that more follows.
  EXPECT_EQ(lineOf(shown, 2), " 0123456789 0123456789 012345>");
  terminal.keys({"Right", ">", "Right"});  // no further than the line's end
  // The furthest shift is 48 less 30, so 18 characters are off to the left, and "<" covers the 6
  // that would come first.
  terminal.waitFor("<789 0123456789 0123456789 end");
  terminal.resize(24, 8);
  shown = terminal.waitFor(" ? q");
  EXPECT_TRUE(lineOf(shown, 7).ends_with(" ? q")) << shown;
  // Too narrow for the viewer, which then shows only a notice; growing again has to bring the
  // topic back without a key.
  terminal.resize(18, 8);
  terminal.waitFor("Window too small");
  terminal.resize(24, 8);
  terminal.waitFor(" ? q");
}

TEST_F(InteractiveViewer, ATerminalThatCannotShowItIsRefused) {
  for (const char* term : {"dumb", "no-such-terminal"}) {
    TTmux screen;
    // TERM is set for this one command, in place of the value the terminal gives its programs.
    const std::string command = std::string("TERM=") + term + " " +
                                quoted(KORU_VIEW_BIN) +
                                " test.HLP; echo \"[ended $?]\"; sleep 60";
    if (!screen.start(command, 60, 12, dir.path())) {
      GTEST_SKIP() << "tmux cannot start: " << screen.startError();
    }
    const std::string shown = screen.waitFor("[ended ");
    // The message stands in the first row, so nothing was drawn before the viewer gave up.
    EXPECT_EQ(lineOf(shown, 0).rfind("koru-view: TERM=", 0), 0u) << shown;
    EXPECT_TRUE(contains(shown, "try --print")) << shown;
    EXPECT_TRUE(contains(shown, "[ended 1]")) << shown;
  }
}

}  // namespace
