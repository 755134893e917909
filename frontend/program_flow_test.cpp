// The command line as users see it: the real binary in a scratch directory.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::banner;

const std::string& usageText = testkit::koruUsage;

// A source that compiles cleanly, for runs that get past the prompts.
const std::string helpSource = ".topic Demo\nA topic.\n";

std::string prompt(const std::string& name, const std::string& echo) {
  return "File already exists: " + name + ".  Overwrite? (y/n) " + echo + "\n";
}

class CommandLine : public testing::Test {
 protected:
  // Creates a file, and the directories it lies in.
  void create(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = dir.file(name);
    std::filesystem::create_directories(path.parent_path());
    testkit::writeFile(path.string(), bytes);
  }

  testkit::RunResult run(const std::vector<std::string>& args,
                         const std::string& input = "") {
    return testkit::runKoru(args, input, dir.path());
  }

  // Every entry below the directory with its contents, to show that a run
  // changed nothing.
  std::vector<std::string> snapshot() const {
    std::vector<std::string> entries;
    for (const auto& entry :
         std::filesystem::recursive_directory_iterator(dir.path())) {
      std::string line = entry.path().string();
      if (entry.is_regular_file())
        line += "=" + testkit::readFile(entry.path().string());
      entries.push_back(line);
    }
    std::sort(entries.begin(), entries.end());
    return entries;
  }

  testkit::ScopedTempDir dir;
};

TEST_F(CommandLine, NoArgumentsPrintsBannerAndUsage) {
  const testkit::RunResult result = run({});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, banner + usageText);
  EXPECT_EQ(result.err, "");
}

TEST_F(CommandLine, MissingSourceIsReported) {
  // The default extension is added exactly as written: demo.txt is not
  // demo.TXT.
  create("demo.txt", helpSource);
  // Windows programs make no symbolic links.
  if (!testkit::testsRunOnWindows())
    std::filesystem::create_symlink("nowhere", dir.file("dangling.TXT"));
  const struct {
    std::vector<std::string> args;
    std::string shownName;
  } cases[] = {
      {{"nosuch"}, "nosuch.TXT"},
      {{"nosuch.src", "out", "sym"}, "nosuch.src"},
      {{"demo"}, "demo.TXT"},
      {{""}, ".TXT"},
      {{"dangling"}, "dangling.TXT"},  // a link that leads nowhere
  };
  for (const auto& c : cases) {
    // Windows takes names that differ only in case for one name.
    if (testkit::koruIsWindowsProgram() && c.args[0] == "demo") continue;
    if (testkit::testsRunOnWindows() && c.args[0] == "dangling") continue;
    const testkit::RunResult result = run(c.args);
    EXPECT_EQ(result.exitCode, 1) << c.shownName;
    EXPECT_EQ(result.out,
              banner + "Error:  File " + c.shownName + " not found.\n");
    EXPECT_EQ(result.err, "");
  }
}

// Windows takes a backslash for a separator of folders too, and drops the
// dot that ends a name.
bool sameOnWindows(const std::vector<std::string>& args) {
  for (const std::string& arg : args) {
    if (arg.find('\\') != std::string::npos || arg.ends_with('.')) return false;
  }
  return true;
}

// Which files a run uses shows in what it asks about: the source exists only
// under its expected name, and both outputs exist so that both prompts
// appear.
TEST_F(CommandLine, DerivesTheThreeNames) {
  const struct {
    std::vector<std::string> args;
    std::string source, help, symbol;
  } cases[] = {
      {{"demo"}, "demo.TXT", "demo.HLP", "demo.H"},
      {{"demo.src"}, "demo.src", "demo.HLP", "demo.H"},
      {{"demo.txt", "out"}, "demo.txt", "out.HLP", "out.H"},
      {{"demo.txt", "out.bin"}, "demo.txt", "out.bin", "out.H"},
      {{"demo", "out", "x"}, "demo.TXT", "out.HLP", "x.H"},
      {{"demo", "out", "x.inc"}, "demo.TXT", "out.HLP", "x.inc"},
      {{"demo", "out", "x", "extra", "more"}, "demo.TXT", "out.HLP", "x.H"},
      // A backslash separates directories in the name, even where the file
      // system takes it as an ordinary character.
      {{"C:\\help\\demo"},
       "C:\\help\\demo.TXT",
       "C:\\help\\demo.HLP",
       "C:\\help\\demo.H"},
      {{"dir.x\\demo"}, "dir.x\\demo.TXT", "dir.x\\demo.HLP", "dir.x\\demo.H"},
      {{"sub.d/demo"}, "sub.d/demo.TXT", "sub.d/demo.HLP", "sub.d/demo.H"},
      {{"demo."}, "demo.", "demo.HLP", "demo.H"},
      // The symbol file follows the help file, not the source.
      {{"src/demo", "out/help."}, "src/demo.TXT", "out/help.", "out/help.H"},
  };
  for (const auto& c : cases) {
    if (testkit::koruIsWindowsProgram() && !sameOnWindows(c.args)) continue;
    testkit::ScopedTempDir scratch;
    for (const std::string& name : {c.source, c.help, c.symbol}) {
      const std::filesystem::path path = scratch.file(name);
      std::filesystem::create_directories(path.parent_path());
      testkit::writeFile(path.string(), helpSource);
    }
    const testkit::RunResult result =
        testkit::runKoru(c.args, "yy", scratch.path());
    EXPECT_EQ(result.err, prompt(c.help, "y") + prompt(c.symbol, "y"))
        << c.args[0];
    EXPECT_EQ(result.out.substr(0, banner.size()), banner);
  }
}

TEST_F(CommandLine, AcceptingBothPromptsRunsTheCompilation) {
  create("demo.TXT", helpSource);
  create("demo.HLP", "old help");
  create("demo.H", "old symbols");
  const testkit::RunResult result = run({"demo"}, "yY");
  EXPECT_EQ(result.err, prompt("demo.HLP", "y") + prompt("demo.H", "Y"));
  EXPECT_EQ(result.exitCode, 0);
}

// An option after the source is still a file name, as it always was, but
// the run says so.
TEST_F(CommandLine, AnOptionAfterTheSourceIsWarnedOf) {
  create("demo.TXT", helpSource);
  const std::string late =
      "\" is taken as a file name; options go before "
      "the source\n";
  const struct {
    std::vector<std::string> args;
    std::string out, err, written;
  } cases[] = {
      {{"demo", "--force"},
       banner + "Warning:  \"--force" + late,
       "",
       "--force.HLP"},
      {{"-q", "--diagnostics=gnu", "demo", "out", "-x", "-y"},
       "",
       "koru: warning: \"-x" + late + "koru: warning: \"-y" + late,
       "-x.H"},
      {{"-q", "demo", "-", "x"}, "", "", "-.HLP"},
      {{"-q", "--", "demo", "-f"}, "", "", "-f.HLP"},
  };
  for (const auto& c : cases) {
    const testkit::RunResult result = run(c.args);
    EXPECT_EQ(result.exitCode, 0) << c.written;
    EXPECT_EQ(result.out, c.out) << c.written;
    EXPECT_EQ(result.err, c.err) << c.written;
    EXPECT_TRUE(testkit::fileExists(dir.file(c.written))) << c.written;
  }
}

TEST_F(CommandLine, NoPromptWhenTheOutputsDoNotExist) {
  create("demo.TXT", helpSource);
  const testkit::RunResult result = run({"demo"}, "n");
  EXPECT_EQ(result.err, "");
}

// Only the help file exists: one prompt, one key read.
TEST_F(CommandLine, AnswersToThePrompt) {
  const struct {
    std::string input;
    std::string echo;  // what follows the question
    int exitCode;
  } cases[] = {
      {"y", "y", 0},
      {"Y", "Y", 0},
      {"yes", "y", 0},  // one key only; the rest is not read
      {"n", "n", 1},
      {"N", "N", 1},
      {"q", "q", 1},
      // Only a printable key is echoed.
      {" ", " ", 1},
      {"~", "~", 1},
      {"\n", "", 1},
      {"\x7f", "", 1},
      {"\x1b[A", "", 1},
      {std::string("\0y", 2), "", 1},  // extended key
      {"\xe0y", "", 1},
      {"", "", 1},  // end of input refuses, and nothing is shown for it
  };
  for (const auto& c : cases) {
    testkit::ScopedTempDir scratch;
    testkit::writeFile(scratch.file("demo.TXT"), helpSource);
    testkit::writeFile(scratch.file("demo.HLP"), "old help");
    const testkit::RunResult result =
        testkit::runKoru({"demo"}, c.input, scratch.path());
    EXPECT_EQ(result.err, prompt("demo.HLP", c.echo)) << testkit::hex(c.input);
    EXPECT_EQ(result.exitCode, c.exitCode) << testkit::hex(c.input);
  }
}

TEST_F(CommandLine, RefusalChangesNothing) {
  create("demo.TXT", helpSource);
  create("demo.HLP", "old help");
  create("demo.H", "old symbols");
  const std::vector<std::string> before = snapshot();
  const struct {
    std::string input, err;
  } cases[] = {
      // A refused help file skips the symbol file prompt.
      {"n", prompt("demo.HLP", "n")},
      {"ny", prompt("demo.HLP", "n")},
      {"", prompt("demo.HLP", "")},
      {"yn", prompt("demo.HLP", "y") + prompt("demo.H", "n")},
      {"y", prompt("demo.HLP", "y") + prompt("demo.H", "")},
  };
  for (const auto& c : cases) {
    const testkit::RunResult result = run({"demo"}, c.input);
    EXPECT_EQ(result.exitCode, 1) << c.input;
    EXPECT_EQ(result.out, banner) << c.input;
    EXPECT_EQ(result.err, c.err) << c.input;
    EXPECT_EQ(snapshot(), before) << c.input;
  }
}

TEST_F(CommandLine, RefusedSymbolFileCreatesNoHelpFile) {
  create("demo.TXT", helpSource);
  create("demo.H", "old symbols");
  const std::vector<std::string> before = snapshot();
  const testkit::RunResult result = run({"demo"}, "n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, prompt("demo.H", "n"));
  EXPECT_EQ(snapshot(), before);
}

TEST_F(CommandLine, AsksAboutADirectoryOfThatName) {
  create("demo.TXT", helpSource);
  std::filesystem::create_directory(dir.file("demo.HLP"));
  const testkit::RunResult result = run({"demo"}, "n");
  EXPECT_EQ(result.err, prompt("demo.HLP", "n"));
  EXPECT_EQ(result.exitCode, 1);
}

TEST_F(CommandLine, LongHelpFileNameIsShownWhole) {
  const std::string help = std::string(120, 'h') + ".HLP";
  create("demo.TXT", helpSource);
  create(help, "old help");
  const testkit::RunResult result = run({"demo", help}, "n");
  EXPECT_EQ(result.err, prompt(help, "n"));
  EXPECT_EQ(result.exitCode, 1);
}

// Three directory levels make a directory part longer than a split can
// hold whole.
const std::string deepDirectory = std::string(100, 'a') + "/" +
                                  std::string(100, 'b') + "/" +
                                  std::string(100, 'c') + "/";

TEST_F(CommandLine, NameTooLongToDeriveFromIsAnError) {
  if (testkit::testsRunOnWindows())
    GTEST_SKIP() << "demo.txt and demo.TXT are one file on Windows";
  create(deepDirectory + "demo.txt", helpSource);
  create(deepDirectory + "demo.TXT", helpSource);
  const std::vector<std::string> before = snapshot();
  for (const std::string& source :
       {deepDirectory + "demo.txt", deepDirectory + "demo"}) {
    const testkit::RunResult result = run({source}, "yy");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out,
              banner + "Error:  File name too long: " + source + "\n");
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(snapshot(), before);
  }
}

TEST_F(CommandLine, LongNameNeedsNoDerivationWhenAllNamesAreGiven) {
  const std::string source = deepDirectory + "demo.txt";
  create(source, helpSource);
  create("out.HLP", "old help");
  const testkit::RunResult result = run({source, "out", "sym"}, "n");
  EXPECT_EQ(result.out, banner);
  EXPECT_EQ(result.err, prompt("out.HLP", "n"));
  EXPECT_EQ(result.exitCode, 1);
}

}  // namespace
