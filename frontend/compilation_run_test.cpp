// Opening, writing and closing the three files, run as the real binary.
#include "frontend/compilation_run.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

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

TEST_F(CompilationRun, AnErrorLeavesAnEmptySymbolFileAndNoHeader) {
  testkit::writeFile(dir.file("bad.txt"), ".topic A\ntext\n.topic\n");
  testkit::RunResult result = koru({"bad.txt"});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: bad.HLP(3): Expected topic definition\n");
  EXPECT_EQ(testkit::readFile(dir.file("bad.H")), "");
  EXPECT_TRUE(testkit::fileExists(dir.file("bad.HLP")));
  EXPECT_NE(testkit::readFile(dir.file("bad.HLP")).substr(0, 4), "MUPK");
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

// A sanitized binary reserves far more address space than the limit below.
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define KORU_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KORU_SANITIZED 1
#endif

#ifndef KORU_SANITIZED
TEST_F(CompilationRun, RunningOutOfMemoryIsAnError) {
  // Every link to a name never defined keeps a patch site (about 4.6 bytes)
  // in memory: 6 million of them are more than the limit allows.
  std::string text;
  for (int topic = 0; topic < 2000; ++topic) {
    text += ".topic T" + std::to_string(topic) + "\n";
    for (int line = 0; line < 50; ++line) {
      for (int link = 0; link < 60; ++link) text += "{X}";
      text += "\n";
    }
  }
  testkit::writeFile(dir.file("huge.txt"), text);
  testkit::RunResult result = testkit::runProgram(
      "/bin/sh",
      {"-c", "ulimit -v 20000 && exec \"$0\" huge.txt", testkit::koruBinary()},
      "", dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.ends_with(": Out of memory\n")) << result.out;
}
#endif

}  // namespace
