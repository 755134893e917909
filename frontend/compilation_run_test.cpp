// Opening, writing and closing the three files, run as the real binary.
#include "frontend/compilation_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "testkit/sanitized.h"
#include "testkit/testkit.h"

namespace {

using testkit::banner;
const std::string source = ".topic A\nSee {B}.\n\n.topic B\nText.\n";

class CompilationRun : public testing::Test {
 protected:
  void SetUp() override { testkit::writeFile(dir.file("demo.txt"), source); }

  testkit::RunResult koru(const std::vector<std::string>& args,
                          const std::string& input = "") {
    return testkit::runKoru(args, input, dir.path());
  }

  // An output name that leads to a device refusing every write.
  std::string fullDevice(const std::string& name) {
    std::filesystem::create_symlink("/dev/full", dir.file(name));
    return name;
  }

  testkit::ScopedTempDir dir;
};

TEST_F(CompilationRun, WritesBothFiles) {
  testkit::RunResult result = koru({"demo.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, banner);
  EXPECT_EQ(testkit::readFile(dir.file("demo.HLP")).substr(0, 4), "MUPK");
  EXPECT_EQ(testkit::readFile(dir.file("demo.H")),
            "const\r\n"
            "  hcA                    = 3,\r\n"
            "  hcB                    = 4;\r\n");
}

TEST_F(CompilationRun, CreatesTheSymbolFileWithTheUsualPermissions) {
  const mode_t mask = umask(022);
  umask(mask);
  ASSERT_EQ(koru({"demo.txt"}).exitCode, 0);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("demo.H").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0666 & ~mask);
}

TEST_F(CompilationRun, ExistingOutputsAreEmptiedAndRewritten) {
  ASSERT_EQ(koru({"demo.txt", "fresh"}).exitCode, 0);
  testkit::writeFile(dir.file("demo.HLP"), std::string(5000, 'h'));
  testkit::writeFile(dir.file("demo.H"), std::string(5000, 's'));
  testkit::RunResult result = koru({"demo.txt"}, "yy");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(testkit::readFile(dir.file("demo.HLP")),
            testkit::readFile(dir.file("fresh.HLP")));
  EXPECT_EQ(testkit::readFile(dir.file("demo.H")),
            testkit::readFile(dir.file("fresh.H")));
}

TEST_F(CompilationRun, ASourceThatCannotBeReadTouchesNoOutput) {
  std::filesystem::create_directory(dir.file("folder.txt"));
  testkit::RunResult result = koru({"folder.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: folder.HLP File folder.txt cannot be read.\n");
  EXPECT_FALSE(testkit::fileExists(dir.file("folder.HLP")));
  EXPECT_FALSE(testkit::fileExists(dir.file("folder.H")));
}

TEST_F(CompilationRun, ASourceWithoutReadPermissionIsAnError) {
  if (geteuid() == 0) GTEST_SKIP() << "permissions do not bind root";
  chmod(dir.file("demo.txt").c_str(), 0);
  testkit::RunResult result = koru({"demo.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: demo.HLP File demo.txt cannot be read.\n");
}

TEST_F(CompilationRun, OutputsThatCannotBeCreatedAreErrors) {
  testkit::RunResult result = koru({"demo.txt", "none/out"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, banner +
                            "Error: none/out.HLP File none/out.H cannot be "
                            "created.\n");

  result = koru({"demo.txt", "none/out", "out.H"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, banner +
                            "Error: none/out.HLP File none/out.HLP cannot be "
                            "created.\n");
}

TEST_F(CompilationRun, ARefusedWriteOnTheSymbolFileIsAnError) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "Windows has no device that refuses every write";
  testkit::RunResult result =
      koru({"demo.txt", "out", fullDevice("full.H")}, "y");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: out.HLP(3): File full.H cannot be written.\n");
}

TEST_F(CompilationRun, ARefusedWriteOnTheHelpFileIsAnError) {
  testkit::RunResult result =
      koru({"demo.txt", fullDevice("full.HLP"), "out.H"}, "y");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.starts_with(banner + "Error: full.HLP")) << result.out;
  EXPECT_TRUE(result.out.ends_with(" File full.HLP cannot be written.\n"))
      << result.out;
}

// The help file is written while the compile goes on; a refused write still
// ends the run with the line at which its bytes were handed over, before
// any message that comes later and before the symbol file gets anything.
TEST_F(CompilationRun, ARefusedWriteEndsTheRunWhereItWasMade) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "Windows has no device that refuses every write";
  // The first 256 KB of the help file are handed over at line 2829.
  std::string filler;
  for (int i = 0; i < 300; ++i) {
    filler += ".topic F" + std::to_string(i) + "\n";
    for (int j = 0; j < 10; ++j) filler += std::string(99, 'x') + "\n";
  }
  struct Case {
    const char* what;
    std::string source;
  };
  const Case cases[] = {
      {"nothing after it", ".topic A\nText.\n" + filler},
      {"a warning after it", ".topic A=5\nText.\n" + filler + ".topic B=5\n"},
      {"an error after it", ".topic A\nText.\n" + filler + ".topic A\n"},
  };
  for (const Case& t : cases) {
    SCOPED_TRACE(t.what);
    testkit::writeFile(dir.file("big.txt"), t.source);
    testkit::RunResult result =
        koru({"big.txt", fullDevice("full.HLP"), "big.H"}, "y");
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(
        result.out,
        banner + "Error: full.HLP(2829): File full.HLP cannot be written.\n");
    EXPECT_FALSE(testkit::fileExists(dir.file("big.H")));
    std::filesystem::remove(dir.file("full.HLP"));
  }
}

#ifndef KORU_SANITIZED
// The memory limit is derived from measured runs, so that the test holds
// whatever a pending link costs: the smallest address space a compile of one
// link fits, with 2 MB of room above it, cannot hold the links to a name
// never defined that take four times that room, as they are all held to the
// end.
TEST_F(CompilationRun, RunningOutOfMemoryIsAnError) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "the limit of memory is set for POSIX programs";
  // Topics of 50 lines of 60 links.
  const auto writeLinks = [&](const std::string& name, long count) {
    std::string text;
    for (long i = 0; i < count; ++i) {
      if (i % 3000 == 0) text += ".topic T" + std::to_string(i) + "\n";
      text += i % 60 == 59 ? "{X}\n" : "{X}";
    }
    testkit::writeFile(dir.file(name), text + "\n");
  };
  // Each run overwrites the outputs of the one before.
  const auto limited = [&](long kilobytes, const std::string& name) {
    return testkit::runProgram(
        "/bin/sh",
        {"-c", "ulimit -v " + std::to_string(kilobytes) + " && exec \"$0\" $1",
         testkit::koruBinary(), name},
        "yy", dir.path());
  };

  writeLinks("one.txt", 1);
  long fails = 0, fits = 1 << 20;  // kilobytes, in steps of 256
  ASSERT_EQ(limited(fits, "one.txt").exitCode, 0);
  while (fits - fails > 256) {
    const long middle = (fails + fits) / 2;
    (limited(middle, "one.txt").exitCode == 0 ? fits : fails) = middle;
  }
  const long room = 2048;

  const long measured = 200000;
  writeLinks("measured.txt", measured);
  const long onePeak = koru({"one.txt"}, "yy").peakKilobytes;
  const long measuredPeak = koru({"measured.txt"}).peakKilobytes;
  ASSERT_GT(measuredPeak, onePeak);
  const long tooMany = 4 * room * measured / (measuredPeak - onePeak);

  writeLinks("huge.txt", tooMany);
  const testkit::RunResult result = limited(fits + room, "huge.txt");
  EXPECT_EQ(result.exitCode, 1)
      << tooMany << " links in " << fits + room << " KB";
  EXPECT_TRUE(result.out.starts_with(banner + "Error: huge.HLP("))
      << result.out;
  EXPECT_TRUE(result.out.ends_with("): Out of memory\n")) << result.out;
  EXPECT_EQ(result.err, "");
}
#endif

}  // namespace
