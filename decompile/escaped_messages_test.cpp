// koru-decompile's messages write the terminal controls of the names and
// file names they quote escaped; bytes that are not controls, such as a
// stray 0x9B (a letter in code page 437), are written as they are.

#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

TEST(EscapedMessages, QuoteNamesAndFileNamesWithControlsEscaped) {
  if (testkit::testsRunOnWindows())
    GTEST_SKIP() << "Windows names hold no control characters";
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("demo.txt"), ".topic A\nx\n");
  ASSERT_EQ(testkit::runKoru({"demo.txt"}, "", dir.path()).exitCode, 0);
  testkit::writeFile(
      dir.file("w.H"),
      "const\r\n  hcA = 3,\r\n  hc\x1B = 9,\r\n  hc\x9B = 8;\r\n");
  const std::string target = "\x1B]0;PWNED\x07\xE2\x80\xAE";
  testkit::writeFile(dir.file(target), "mine");
  const testkit::RunResult run = testkit::runProgram(
      DECOMPILE_BIN, {"-o", target, "demo.HLP", "w.H"}, "", dir.path());
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_EQ(run.err,
            "koru-decompile: w.H is in the const form: compile with "
            "--symbol-form=const to get it back\n"
            "koru-decompile: warning: w.H: \\x1B has context 9, which no "
            "topic has; it is left out\n"
            "koru-decompile: warning: w.H: \x9B has context 8, which no "
            "topic has; it is left out\n"
            "koru-decompile: \\x1B]0;PWNED\\x07\\u202E exists: remove it or "
            "give --force\n");
  EXPECT_EQ(testkit::readFile(dir.file(target)), "mine");
}

}  // namespace
