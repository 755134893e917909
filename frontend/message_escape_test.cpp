// Messages that quote the source or a file name write its terminal
// controls escaped, in both forms: a reference target that would set the
// clipboard, a topic name that is one ESC, a bidi override, a file name
// that would set the window title.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::banner;

const std::string clipboard = "\x1B]52;c;cm0gLXJmIH4K\x07";
const std::string title = "\x1B]0;PWNED\x07";

struct TEscapeCase {
  const char* what;
  std::string name;  // the source's name on the command line
  std::string source;
  std::string classic;  // standard output after the banner
  std::string gnu;      // standard error
};

const TEscapeCase escapeCases[] = {
    {"reference targets", "src.txt",
     ".topic A\nsee {x:" + clipboard + "} {y:\xE2\x80\xAE}\n",
     "Warning: src.HLP Unresolved forward reference "
     "\"\\x1B]52;c;cm0gLXJmIH4K\\x07\"\n"
     "Warning: src.HLP Unresolved forward reference \"\\u202E\"\n",
     "src.txt:2:5: warning: Unresolved forward reference "
     "\"\\x1B]52;c;cm0gLXJmIH4K\\x07\"\n"
     "src.txt:2:30: warning: Unresolved forward reference \"\\u202E\"\n"},
    {"a topic name of one ESC", "src.txt", ".topic \x1B\nx\n.topic \x1B\n",
     "Warning: src.HLP(1): Topic name \"\\x1B\" does not make an identifier\n"
     "Warning: src.HLP(3): Topic name \"\\x1B\" does not make an identifier\n"
     "Error: src.HLP(3): Redefinition of \\x1B\n",
     "src.txt:1:8: warning: Topic name \"\\x1B\" does not make an identifier\n"
     "src.txt:3:8: warning: Topic name \"\\x1B\" does not make an identifier\n"
     "src.txt:3:8: error: Redefinition of \\x1B\n"
     "src.txt:1:8: note: first defined here\n"},
    {"a file name", title, "",
     "Error:  File \\x1B]0;PWNED\\x07.TXT not found.\n",
     "koru: error: File \\x1B]0;PWNED\\x07.TXT not found.\n"},
};

void PrintTo(const TEscapeCase& c, std::ostream* out) {
  *out << c.what;
}

class MessageEscape : public testing::TestWithParam<TEscapeCase> {};

TEST_P(MessageEscape, WritesControlsEscapedInBothForms) {
  const TEscapeCase& c = GetParam();
  testkit::ScopedTempDir dir;
  if (!c.source.empty()) testkit::writeFile(dir.file(c.name), c.source);
  const testkit::RunResult classic = testkit::runKoru({c.name}, "", dir.path());
  EXPECT_EQ(classic.out, banner + c.classic);
  EXPECT_EQ(classic.err, "");
  const testkit::RunResult gnu =
      testkit::runKoru({"--diagnostics=gnu", "-f", c.name}, "", dir.path());
  EXPECT_EQ(gnu.out, banner);
  EXPECT_EQ(gnu.err, c.gnu);
  EXPECT_EQ(classic.exitCode, gnu.exitCode);
}

INSTANTIATE_TEST_SUITE_P(Inputs, MessageEscape, testing::ValuesIn(escapeCases));

TEST(MessageEscape, TheOverwritePromptEscapesTheFileName) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "Windows names hold no control characters";
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("src.txt"), ".topic A\nx\n");
  testkit::writeFile(dir.file(title + ".HLP"), "old");
  const testkit::RunResult result =
      testkit::runKoru({"src.txt", title}, "n", dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err,
            "File already exists: \\x1B]0;PWNED\\x07.HLP.  Overwrite? (y/n) "
            "n\n");
}

}  // namespace
