// The options of the command line, run as the real binary.

#include "frontend/options.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "koru_version.h"
#include "testkit/testkit.h"

namespace {

using testkit::banner;
const std::string& usageText = testkit::koruUsage;
const std::string source = ".topic A\nx\n";
// The exact bytes of the symbol file for the source above: lines end in CR LF whatever the
// platform, and hc stands before the topic name A.
const std::string symbols = "const\r\n  hcA                    = 3;\r\n";

// Unlike the tests below, this one calls parseOptions in its own process, so it can see firstName
// itself.
TEST(Options, ParseTheLeadingArgumentsOnly) {
  const struct {
    std::vector<const char*> args;
    int firstName;
    std::string error;
  } cases[] = {
      {{"koru", "-q", "a.txt", "-f"}, 2, ""},
      {{"koru", "--", "-f.txt"}, 2, ""},
      {{"koru", "-f", "--", "--"}, 3, ""},
      {{"koru", "-", "-q"}, 1, ""},  // a lone dash is a name
      {{"koru", "-x", "a"}, 1, "Unknown option -x"},
      {{"koru", "--forced"}, 1, "Unknown option --forced"},
      {{"koru", "--symbol-form"}, 1, "Unknown option --symbol-form"},
      {{"koru", "--symbol-form", "c"}, 1, "Unknown option --symbol-form"},
      {{"koru", "--help=x"}, 1, "Unknown option --help=x"},
      {{"koru", "--symbol-form=C"}, 1, "Unknown symbol form C"},
      {{"koru", "--diagnostics="}, 1, "Unknown diagnostics form "},
  };
  for (const auto& c : cases) {
    std::vector<char*> argv;
    // The cast is needed because parseOptions takes argv as main does. It holds as long as
    // parseOptions only copies the arguments into strings and never writes through them. No null
    // pointer ends this argv, so the parser has to go by argc alone.
    for (const char* a : c.args) argv.push_back(const_cast<char*>(a));
    const TOptions options =
        parseOptions(static_cast<int>(argv.size()), argv.data());
    EXPECT_EQ(options.error, c.error) << c.args[1];
    // In rows with an error the firstName column is not compared, since the program ends on the
    // error before it looks at any name.
    if (c.error.empty()) {
      EXPECT_EQ(options.firstName, c.firstName) << c.args[1];
    }
  }
}

// Each test gets a directory of its own, in which the binary also runs, so plain names in the
// arguments meet the files that create makes. Within one test the directory is shared: the rounds
// of a loop see the files of the rounds before.
class OptionRun : public testing::Test {
 protected:
  testkit::RunResult run(const std::vector<std::string>& args,
                         const std::string& input = "") {
    return testkit::runKoru(args, input, dir.path());
  }
  void create(const std::string& name, const std::string& bytes) {
    testkit::writeFile(dir.file(name), bytes);
  }
  std::string read(const std::string& name) {
    return testkit::readFile(dir.file(name));
  }

  testkit::ScopedTempDir dir;
};

// No row creates demo.txt, and still none reports it as not found, because help and option errors
// end the run before the source is looked for. In gnu form only the message goes to standard
// error; banner and usage text stay on standard output.
TEST_F(OptionRun, OutputsThatEndTheRun) {
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"-h"}, 0, banner + usageText + optionsText, ""},
      {{"--help", "demo.txt"}, 0, banner + usageText + optionsText, ""},
      {{"-q", "--help"}, 0, usageText + optionsText, ""},
      {{"--version"}, 0, "koru " + std::string(koruVersion) + "\n", ""},
      {{"-x"}, 1, banner + "Error:  Unknown option -x\n" + usageText, ""},
      {{"--symbol-form=pascal", "demo.txt"},
       1,
       banner + "Error:  Unknown symbol form pascal\n" + usageText,
       ""},
      {{"--diagnostics=gnu", "--what"},
       1,
       banner + usageText,
       "koru: error: Unknown option --what\n"},
      // Options alone name no source.
      {{"-f", "-q"}, 1, usageText, ""},
      {{"--"}, 1, banner + usageText, ""},
  };
  for (const auto& c : cases) {
    const testkit::RunResult result = run(c.args);
    EXPECT_EQ(result.exitCode, c.status) << c.args[0];
    EXPECT_EQ(result.out, c.out) << c.args[0];
    EXPECT_EQ(result.err, c.err) << c.args[0];
  }
}

TEST_F(OptionRun, ForceReplacesWithoutAsking) {
  create("demo.txt", source);
  create("demo.HLP", "old help");
  create("demo.H", "old symbols");
  for (const char* force : {"-f", "--force"}) {
    // The input is empty, so a question would show on standard error and, at the end of input, end
    // the run with status 1. The second round replaces the files that the first one wrote.
    const testkit::RunResult result = run({force, "demo.txt"});
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, banner);
    EXPECT_EQ(result.err, "");
    EXPECT_EQ(read("demo.H"), symbols);
  }
}

TEST_F(OptionRun, ForceStillRefusesTheSourceAsOutput) {
  create("demo.txt", source);
  // The second name is the help file, and having an extension it is kept as demo.txt, the source
  // itself. The check for shared files comes before the point where force skips the questions, so
  // force has no effect on it.
  const testkit::RunResult result = run({"-f", "demo.txt", "demo.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: demo.txt File demo.txt is also the source.\n");
  EXPECT_EQ(read("demo.txt"), source);
}

TEST_F(OptionRun, QuietLeavesOutTheBannerOnly) {
  // The extra B draws a warning, which gives the run a message that quiet has to let through.
  create("demo.txt", ".topic A B\nx\n");
  for (const char* quiet : {"-q", "--quiet"}) {
    create("demo.HLP", "old help");
    // The round before wrote demo.H. Left in place it would raise a second question, for which the
    // single "y" has no key left. In the first round there is nothing to remove, and the result of
    // the call is ignored.
    std::remove(dir.file("demo.H").c_str());
    const testkit::RunResult result = run({quiet, "demo.txt"}, "y");
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out,
              "Warning: demo.HLP(1): Text after the topic names is ignored\n");
    EXPECT_EQ(result.err,
              "File already exists: demo.HLP.  Overwrite? (y/n) y\n");
  }
}

TEST_F(OptionRun, NamesThatBeginWithADash) {
  create("-f.txt", source);
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--", "-f.txt"},
        std::vector<std::string>{"./-f.txt"},
        std::vector<std::string>{"-q", "--", "-f.txt", "-q"}}) {
    // The first row finds no outputs and asks nothing; the second finds those of the first and
    // uses both keys. In the third the last -q is the help file name, so that run writes -q.HLP
    // and -q.H and leaves -f.H as it was.
    const testkit::RunResult result = run(args, "yy");
    EXPECT_EQ(result.exitCode, 0) << args[0];
    EXPECT_EQ(read("-f.H"), symbols) << args[0];
  }
  // After the first name nothing is an option.
  EXPECT_EQ(read("-q.H"), symbols);
}

}  // namespace
