// koru-view end to end: help files compiled by koru from the sources in
// testdata/, each mode's output compared whole with a golden file there.
// Set KORU_UPDATE_GOLDEN=1 to rewrite the golden files from the output.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

const std::string testData = std::string(VIEWER_DIR) + "/testdata/";

// Each test gets its own directory with freshly compiled small.HLP and findings.HLP, so a test may
// rename, remove or change the files in it without touching what another test sees.
class KoruView : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* name : {"small", "findings"}) {
      writeFile(dir.file(std::string(name) + ".txt"),
                readFile(testData + name + ".txt"));
      // koru runs inside the directory and is given bare names, which keeps directory paths out of
      // what it is told. A failed compile is fatal here, so the test body does not run against
      // missing help files.
      const auto run = testkit::runKoru(
          {std::string(name) + ".txt", std::string(name) + ".HLP"}, "",
          dir.path());
      ASSERT_EQ(run.exitCode, 0) << run.out;
    }
  }

  // The program starts in the temporary directory, so tests name files without a path and can
  // compare messages such as "small.HLP: context 7 has no topic" whole.
  testkit::RunResult view(const std::vector<std::string>& args) {
    return testkit::runProgram(KORU_VIEW_BIN, args, "", dir.path());
  }

  testkit::ScopedTempDir dir;
};

// In update mode the file is written before it is read back, so the comparison then passes with
// whatever the program printed; the changed golden files have to be read by eye.
void expectGolden(const std::string& name, const std::string& output) {
  const std::string path = testData + "golden/" + name;
  // Being set is what counts, not the value: KORU_UPDATE_GOLDEN=0 rewrites the files too.
  if (std::getenv("KORU_UPDATE_GOLDEN") != nullptr) writeFile(path, output);
  EXPECT_EQ(output, readFile(path)) << name;
}

// Two rows share check_findings.out on purpose: --strict must leave the report as it is and change
// only the exit status, from 0 to 1.
TEST_F(KoruView, ModesMatchTheirGoldenOutput) {
  const struct {
    const char* golden;
    std::vector<std::string> args;
    int exitCode;
  } cases[] = {
      {"print_all_30.out",
       {"--print", "--all", "--width", "30", "small.HLP"},
       0},
      // Without a terminal the width is 80; the first topic by default.
      {"print_first.out", {"--print", "small.HLP"}, 0},
      {"print_names.out",
       {"--print", "--width=60", "small.HLP", "Guide", "Home"},
       0},
      {"print_plain.out",
       {"--print", "--plain", "-c", "1", "--width", "20", "small.HLP"},
       0},
      // At width 1 a line can hold a line feed of the text.
      {"print_width_1.out",
       {"--print", "--width", "1", "--context", "3", "small.HLP"},
       0},
      {"print_cp437.out", {"--print", "--encoding", "cp437", "small.HLP"}, 0},
      {"print_findings_all.out", {"--print", "--all", "findings.HLP"}, 0},
      {"dump.out", {"--dump", "small.HLP"}, 0},
      {"dump.json", {"--dump", "--json", "small.HLP"}, 0},
      {"dump_findings.out", {"--dump", "findings.HLP"}, 0},
      {"check_small.out", {"--check", "small.HLP"}, 0},
      {"check_findings.out", {"--check", "findings.HLP"}, 0},
      {"check_findings.out", {"--check", "--strict", "findings.HLP"}, 1},
  };
  for (const auto& c : cases) {
    const testkit::RunResult run = view(c.args);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.golden << "\n" << run.err;
    // Standard error stays empty even in the row that exits with 1, since the findings are the
    // report itself and go to standard output.
    EXPECT_EQ(run.err, "") << c.golden;
    expectGolden(c.golden, run.out);
  }
}

// Mode 0444 takes away the owner's write bit, so opening the help file for writing would fail for
// an ordinary user. Comparing the bytes before and after also shows that neither mode altered it.
TEST_F(KoruView, ReadsAFileWithoutWritePermission) {
  const std::string before = readFile(dir.file("small.HLP"));
  ASSERT_EQ(chmod(dir.file("small.HLP").c_str(), 0444), 0);
  EXPECT_EQ(view({"--print", "small.HLP"}).exitCode, 0);
  EXPECT_EQ(view({"--check", "small.HLP"}).exitCode, 0);
  EXPECT_EQ(readFile(dir.file("small.HLP")), before);
}

// An option that needs a value takes the next argument whatever it looks like: "--width -3"
// complains about '-3', and "--width small.HLP" about the file name. The number rows pin the upper
// limit as well, with 65536 one past the last context allowed. The message quotes the option as it
// was typed, so -c is not reported as --context.
TEST_F(KoruView, UsageErrorsExitWith2) {
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{}, "no help file named"},
      {{"--print"}, "no help file named"},
      {{"--frobnicate", "small.HLP"}, "unknown option --frobnicate"},
      {{"--print", "--dump", "small.HLP"},
       "--dump cannot be combined with another mode"},
      {{"--json", "small.HLP"}, "--json needs --dump"},
      {{"--strict", "--print", "small.HLP"}, "--strict needs --check"},
      {{"--width", "30", "small.HLP"}, "--width needs --print"},
      {{"--print", "--width", "-3", "small.HLP"},
       "--width needs a number from 0 to 32767, not '-3'"},
      {{"--print", "--width", "small.HLP"},
       "--width needs a number from 0 to 32767, not 'small.HLP'"},
      {{"--print", "--context"}, "--context needs a value"},
      {{"--print", "-c", "65536", "small.HLP"},
       "-c needs a number from 0 to 65535, not '65536'"},
      {{"--print", "--all", "small.HLP", "Guide"},
       "choose topics by name, by --context or with --all"},
      {{"--dump", "small.HLP", "Guide"},
       "--dump shows the whole file; it takes no topic"},
      {{"--check", "small.HLP", "a.H", "b.H"}, "--check takes one symbol file"},
      {{"--print", "--encoding", "ebcdic", "small.HLP"},
       "unknown encoding ebcdic (known: utf-8, cp437, cp850, cp852, cp866, "
       "cp1250, cp1251, cp1252, iso-8859-1, iso-8859-2, iso-8859-15, koi8-r)"},
      {{"--print=yes", "small.HLP"}, "--print takes no value"},
  };
  for (const auto& c : cases) {
    const testkit::RunResult run = view(c.args);
    EXPECT_EQ(run.exitCode, 2) << c.message;
    // The whole text is compared, so a second message or a lost hint line fails the test. The hint
    // belongs to status 2 alone; the errors that exit with 1 are expected without it.
    EXPECT_EQ(run.err, std::string("koru-view: ") + c.message +
                           "\nTry 'koru-view --help' for more.\n");
    EXPECT_EQ(run.out, "");
  }
}

// These command lines are well formed but name a file, topic or context that cannot be used. The
// last row gives a binary help file as the symbol file, and its control bytes must appear as
// question marks in the quoted line.
TEST_F(KoruView, UnusableFilesExitWith1) {
  writeFile(dir.file("text.HLP"), "just some text, not a help file\n");
  writeFile(dir.file("bad.H"), "int main() {}\n");
  const struct {
    std::vector<std::string> args;
    const char* message;
  } cases[] = {
      {{"--print", "none.HLP"},
       "none.HLP: cannot be read (No such file or directory)"},
      {{"--print", "/dev/null"},
       "/dev/null: cannot be read (not a regular file)"},
      {{"--dump", "text.HLP"},
       "text.HLP: offset 0: not a help file (no signature)"},
      {{"--print", "small.HLP", "Nowhere"},
       "small.HLP: unknown topic name Nowhere (not in small.H)"},
      {{"--print", "findings.HLP", "A"},
       "findings.HLP: unknown topic name A (no symbol file findings.H)"},
      {{"--print", "-c", "7", "small.HLP"},
       "small.HLP: context 7 has no topic"},
      {{"--print", "--symbols", "bad.H", "small.HLP"},
       "bad.H: not a symbol file (line 1: expected const or enum, found "
       "\"int main() {}\")"},
      {{"--print", "--symbols", "small.HLP", "small.HLP"},
       "small.HLP: not a symbol file (line 1: expected const or enum, found "
       "\"MUPK?????????[\")"},
  };
  // This gives the row for topic A its "no symbol file findings.H" message. small.H has to stay,
  // because the row for Nowhere expects the other wording, "not in small.H".
  std::remove(dir.file("findings.H").c_str());
  for (const auto& c : cases) {
    const testkit::RunResult run = view(c.args);
    EXPECT_EQ(run.exitCode, 1) << c.message;
    EXPECT_EQ(run.err, std::string("koru-view: ") + c.message + "\n");
  }
}

// A symbol file beside the help file that is a FIFO would hang every mode,
// one that leads to /dev/zero would take all memory: both are refused.
TEST_F(KoruView, SymbolFileBesideMustBeARegularFile) {
  // The FIFO is made once and has no writer, so a plain open for reading would block. small.H then
  // becomes a link to it, and the relative target resolves in the link's own directory.
  ASSERT_EQ(mkfifo(dir.file("fifo.H").c_str(), 0600), 0);
  for (const char* beside : {"fifo.H", "/dev/zero"}) {
    // symlink fails when the name exists. The first round removes the compiled symbol file, the
    // second the link of the round before; remove takes away the link and not its target.
    std::remove(dir.file("small.H").c_str());
    ASSERT_EQ(symlink(beside, dir.file("small.H").c_str()), 0);
    // The first element spells out its type because the list's element type is deduced from it;
    // the bare braces after it could not supply one.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--print", "small.HLP", "Guide"},
          {"--print", "--all", "small.HLP"},
          {"--dump", "small.HLP"},
          {"--check", "small.HLP"},
          {"--html", "site", "small.HLP"}}) {
      const testkit::RunResult run = view(args);
      EXPECT_EQ(run.exitCode, 1) << beside << " " << args[0];
      EXPECT_EQ(run.err, "koru-view: small.H: is not a regular file\n");
    }
  }
  // The html runs must refuse the symbol file before they create their output folder, so that a
  // failed export leaves nothing behind.
  EXPECT_FALSE(testkit::fileExists(dir.file("site")));
}

// koru names the symbol file .h for the C form; every mode finds it beside
// the help file when there is no .H (all find it through one function),
// and --symbols still wins.
TEST_F(KoruView, ReadsALowerCaseSymbolFileBeside) {
  // From here on the directory holds small.h in place of small.H, so a name that resolves can only
  // have come from the lower-case file.
  ASSERT_EQ(
      std::rename(dir.file("small.H").c_str(), dir.file("small.h").c_str()), 0);
  EXPECT_EQ(view({"--print", "small.HLP", "Guide"}).exitCode, 0);
  // The names stand in the dump only when the symbol file was found, so this checks a mode that
  // would succeed without one.
  EXPECT_NE(view({"--dump", "small.HLP"}).out.find("(Start, Home)"),
            std::string::npos);
  writeFile(dir.file("other.H"), "const hcElse = 3;\n");
  // Guide is in small.h but not in other.H. Status 1 therefore shows that --symbols replaces the
  // file beside the help file and does not add to it.
  EXPECT_EQ(
      view({"--print", "--symbols", "other.H", "small.HLP", "Guide"}).exitCode,
      1);
}

// Headers of --print name each topic by its title and show a name or number
// once: a title taken from a name is not listed again among the names.
TEST_F(KoruView, PrintHeadersShowTheTitleOnce) {
  // The first topic has two names and only a reference as its text, the second has a text equal to
  // its name, and the third starts with an indented line. All three are expected to be titled by a
  // name.
  writeFile(dir.file("t.txt"),
            ".topic Menu=1, Other=5\n{Keys}\n\n.topic Keys=2\nKeys\n\n"
            ".topic Third=3\n Two\n lines\n");
  ASSERT_EQ(testkit::runKoru({"t.txt", "t.HLP"}, "", dir.path()).exitCode, 0);
  const testkit::RunResult run = view({"--print", "--all", "t.HLP"});
  std::vector<std::string> headers;
  // Each header is cut from its "===" to the end of the line. Stepping one character on leaves
  // only two equals signs ahead, so the same header is not found twice.
  for (std::size_t at = 0; (at = run.out.find("===", at)) != std::string::npos;)
    headers.push_back(run.out.substr(at, run.out.find('\n', at) - at)), ++at;
  ASSERT_EQ(headers.size(), 3u) << run.out;
  // The comparison stops before " offset", since offsets move with the compiled layout. Menu is
  // the title and so is left out of the names, which leaves "contexts 1, 5: Other;".
  EXPECT_EQ(headers[0].substr(0, headers[0].find(" offset")),
            "=== Menu (contexts 1, 5: Other;");
  // The only name equals the title, so no name follows the number: "context 2;" and not "context
  // 2: Keys;".
  EXPECT_EQ(headers[1].substr(0, headers[1].find(" offset")),
            "=== Keys (context 2;");
  EXPECT_EQ(headers[2].substr(0, headers[2].find(" offset")),
            "=== Third (context 3;");
}

// rfind with position 0 can match only at the start, which makes it a prefix test. The version
// number itself is not compared, so raising it does not break the test.
TEST_F(KoruView, HelpAndVersion) {
  const testkit::RunResult help = view({"--help"});
  EXPECT_EQ(help.exitCode, 0);
  EXPECT_EQ(help.out.rfind("Usage: koru-view [OPTIONS] FILE.HLP [TOPIC]\n", 0),
            0u);
  EXPECT_EQ(view({"-h"}).out, help.out);
  const testkit::RunResult version = view({"--version"});
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("koru-view ", 0), 0u);
  EXPECT_EQ(version.out.back(), '\n');
}

}  // namespace
