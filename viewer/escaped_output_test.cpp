// koru-view writes the terminal controls of names, file names and topic
// text escaped in its text outputs and messages: one-byte names ESC and
// 0x9B (CSI on an 8-bit terminal), a bidi override and a C1 control in the
// text, a topic name that would set the window title.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

TEST(EscapedOutput, TextOutputsAndMessagesEscapeControls) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("v.txt"),
                     ".topic \x1B\nx \xE2\x80\xAE y\n"
                     ".topic \x9B\nsee {z:\x1B[31m} \xC2\x85\n");
  ASSERT_EQ(testkit::runKoru({"v.txt"}, "", dir.path()).exitCode, 0);
  // A name the help file does not have, for the symbol warning of --check.
  testkit::writeFile(dir.file("w.H"), "const\r\n  hc\x1B = 9;\r\n");
  const struct {
    std::vector<std::string> args;
    int exitCode;
    std::string out;
    std::string err;
  } cases[] = {
      {{"--print", "--all", "v.HLP"},
       0,
       "=== x \\u202E y (context 3: \\x1B; offset 12)\n"
       "x \\u202E y\n"
       "\n"
       "=== see z \\u0085 (context 4: \\x9B; offset 42)\n"
       "see [z] \xEF\xBF\xBD\n",
       ""},
      {{"--dump", "v.HLP"},
       0,
       "help file v.HLP, 134 bytes\n"
       "header: signature MUPK, length field 126, index at 78\n"
       "topic at 12 to 42, context 3 (\\x1B)\n"
       "  paragraph 1: wrapped, 8 bytes: \"x \\u202E y \"\n"
       "topic at 42 to 78, context 4 (\\x9B)\n"
       "  paragraph 1: wrapped, 9 bytes: \"see z \\xC2\\x85 \"\n"
       "  link 0: target -1 (never defined), start 5, span 1: \"z\"\n"
       "index at 78 to 134, 10 slots\n"
       "  context 3: 12\n"
       "  context 4: 42\n",
       ""},
      {{"--check", "--symbols", "w.H", "v.HLP"},
       0,
       "v.HLP: offset 72: warning: link 0 of the topic at 42 leads to a name "
       "that was never defined\n"
       "v.HLP: warning: w.H line 2: hc\\x1B = 9 has no topic\n"
       "v.HLP: 2 topics, 2 contexts, 1 link, 134 bytes; 2 warnings\n",
       ""},
      {{"--print", "v.HLP", "\x1B]0;PWNED\x07"},
       1,
       "",
       "koru-view: v.HLP: unknown topic name \\x1B]0;PWNED\\x07 (not in "
       "v.H)\n"},
  };
  for (const auto& c : cases) {
    const testkit::RunResult run =
        testkit::runProgram(KORU_VIEW_BIN, c.args, "", dir.path());
    EXPECT_EQ(run.exitCode, c.exitCode) << c.args[0];
    EXPECT_EQ(run.out, c.out) << c.args[0];
    EXPECT_EQ(run.err, c.err) << c.args[0];
  }
}

}  // namespace
