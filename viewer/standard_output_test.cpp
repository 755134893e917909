// Text that koru-view cannot write to its standard output (a full disk, a
// closed pipe whose signal is ignored) is an error, as in koru-decompile:
// a message and exit status 1 instead of success.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

TEST(StandardOutput, TextThatCannotBeWrittenIsAnError) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "/dev/full and the shell are POSIX ones";
  if (!testkit::fileExists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("v.txt"),
                     ".topic One\nsee {Two}\n.topic Two\nback to {One}\n");
  ASSERT_EQ(testkit::runKoru({"v.txt"}, "", dir.path()).exitCode, 0);
  const std::vector<std::vector<std::string>> commands = {
      {"--print", "--all", "v.HLP"},
      {"--print", "v.HLP", "Two"},
      {"--dump", "v.HLP"},
      {"--dump", "--json", "v.HLP"},
      {"--check", "v.HLP"},
      {"--help"},
      {"--version"}};
  for (const std::vector<std::string>& args : commands) {
    SCOPED_TRACE(args.front());
    std::vector<std::string> shell{"-c", "exec \"$0\" \"$@\" >/dev/full",
                                   KORU_VIEW_BIN};
    shell.insert(shell.end(), args.begin(), args.end());
    const testkit::RunResult run =
        testkit::runProgram("/bin/sh", shell, "", dir.path());
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "koru-view: standard output cannot be written\n");
    // The same command to a reader that takes it all is a success.
    EXPECT_EQ(testkit::runProgram(KORU_VIEW_BIN, args, "", dir.path()).exitCode,
              0);
  }
}

}  // namespace
