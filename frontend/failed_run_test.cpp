// What a run leaves of its outputs, run as the real binary: a run that
// ends in an error or is stopped leaves the files the user had as they
// were, a complete run replaces them whole, and what cannot be replaced (a
// device, a file of several links, a file in a folder that takes no new
// file) is written in place.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using testkit::banner;
const std::string source = ".topic A\nSee {B}.\n\n.topic B\nText.\n";
const std::string oldHelp = "the user's help file";
const std::string oldSymbols = "the user's symbol file";

using TFiles = std::map<std::string, std::string>;

TFiles snapshot(const std::string& dir) {
  TFiles files;
  for (const auto& entry : fs::directory_iterator(dir))
    files[entry.path().filename().string()] =
        entry.is_regular_file() ? testkit::readFile(entry.path().string())
                                : std::string("(not a file)");
  return files;
}

class FailedRun : public testing::Test {
 protected:
  void SetUp() override {
    testkit::writeFile(dir.file("demo.txt"), source);
    testkit::writeFile(dir.file("out.HLP"), oldHelp);
    testkit::writeFile(dir.file("out.H"), oldSymbols);
  }

  testkit::RunResult koru(const std::vector<std::string>& args) {
    return testkit::runKoru(args, "", dir.path());
  }

  testkit::ScopedTempDir dir;
};

struct TFailureCase {
  const char* what;
  std::string sourceText;  // written as demo.txt unless empty
  std::vector<std::string> args;
  std::string message;  // standard output after the banner
};

// Every way a run fails before its outputs are complete leaves the
// directory exactly as it was: the user's files and nothing beside them.
TEST_F(FailedRun, LeavesTheOutputsAsTheyWere) {
  const TFailureCase cases[] = {
      {"a compile error",
       ".topic A\ntext\n.topic\n",
       {"-f", "demo.txt", "out"},
       "Error: out.HLP(3): Expected topic definition\n"},
      {"an error after the help file is mostly written",
       testkit::manyTopics(300, 20) + ".topic T5\n",
       {"-f", "demo.txt", "out"},
       "Error: out.HLP(6301): Redefinition of T5\n"},
      {"a source that cannot be read",
       "",
       {"-f", "folder.txt", "out"},
       "Error: out.HLP File folder.txt cannot be read.\n"},
      {"a help file that cannot be created",
       "",
       {"-f", "demo.txt", "none/out.HLP", "out.H"},
       "Error: none/out.HLP File none/out.HLP cannot be created.\n"},
      {"a symbol file that cannot be created",
       "",
       {"-f", "demo.txt", "out.HLP", "none/out.H"},
       "Error: out.HLP File none/out.H cannot be created.\n"},
  };
  fs::create_directory(dir.file("folder.txt"));
  for (const TFailureCase& c : cases) {
    SCOPED_TRACE(c.what);
    if (!c.sourceText.empty())
      testkit::writeFile(dir.file("demo.txt"), c.sourceText);
    const TFiles before = snapshot(dir.path());
    const testkit::RunResult result = koru(c.args);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_EQ(result.out, banner + c.message);
    EXPECT_EQ(snapshot(dir.path()), before);
  }
}

TEST_F(FailedRun, AFullDiskLeavesTheOutputsAsTheyWere) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "the file size limit is set for POSIX programs";
  testkit::writeFile(dir.file("big.txt"), testkit::manyTopics(400, 20));
  const TFiles before = snapshot(dir.path());
  // Writes past 256 KB fail as on a full disk instead of ending the process.
  const testkit::RunResult result = testkit::runProgram(
      "/bin/sh",
      {"-c", "trap '' XFSZ; ulimit -f 512 && exec \"$0\" -q -f big.txt out",
       testkit::koruBinary()},
      "", dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_TRUE(result.out.ends_with(" File out.HLP cannot be written.\n"))
      << result.out;
  EXPECT_EQ(snapshot(dir.path()), before);
}

TEST_F(FailedRun, AStoppedRunLeavesTheOutputsAsTheyWere) {
  if (testkit::koruIsWindowsProgram()) GTEST_SKIP() << "POSIX signals";
  testkit::writeFile(dir.file("big.txt"), testkit::manyTopics(2000, 30));
  const TFiles before = snapshot(dir.path());
  // The file beside the target is made and registered for removal in one
  // step, so the run may be stopped from the moment it is there; waiting for
  // its first bytes would leave too short a moment on a busy machine.
  const auto partialWritten = [&] {
    for (const auto& entry : fs::directory_iterator(dir.path()))
      if (entry.path().filename().string().starts_with("out.HLP.partial-"))
        return true;
    return false;
  };
  const std::vector<std::string> args{"-q", "-f", "big.txt", "out"};
  EXPECT_EQ(testkit::runAndSignalWhen(testkit::koruBinary(), args, dir.path(),
                                      SIGTERM, partialWritten),
            128 + SIGTERM);
  EXPECT_EQ(snapshot(dir.path()), before);

  // A killed run cannot remove what it wrote; the next run does.
  EXPECT_EQ(testkit::runAndSignalWhen(testkit::koruBinary(), args, dir.path(),
                                      SIGKILL, partialWritten),
            128 + SIGKILL);
  TFiles killed = snapshot(dir.path());
  std::erase_if(killed, [](const auto& entry) {
    return entry.first.find(".partial-") != std::string::npos;
  });
  EXPECT_EQ(killed, before);
  EXPECT_EQ(koru({"-q", "-f", "demo.txt", "out"}).exitCode, 0);
  EXPECT_EQ(snapshot(dir.path()).size(), before.size());
}

TEST_F(FailedRun, ACompleteRunReplacesTheFilesKeepingTheirModes) {
  if (testkit::koruIsWindowsProgram()) GTEST_SKIP() << "POSIX permission bits";
  const mode_t mask = umask(022);
  umask(mask);
  chmod(dir.file("out.HLP").c_str(), 0640);
  chmod(dir.file("out.H").c_str(), 0604);
  ASSERT_EQ(koru({"-f", "demo.txt", "out"}).exitCode, 0);
  ASSERT_EQ(koru({"demo.txt", "new"}).exitCode, 0);
  EXPECT_EQ(testkit::readFile(dir.file("out.HLP")),
            testkit::readFile(dir.file("new.HLP")));
  const std::pair<const char*, mode_t> modes[] = {{"out.HLP", 0640},
                                                  {"out.H", 0604},
                                                  {"new.HLP", 0666 & ~mask},
                                                  {"new.H", 0666 & ~mask}};
  for (const auto& [name, mode] : modes) {
    struct stat info {};
    ASSERT_EQ(stat(dir.file(name).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, mode) << name;
  }
}

TEST_F(FailedRun, AReplacedFileKeepsItsOwnerWhereThatMayBeSet) {
  if (geteuid() != 0 || testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "only root may give files away, and only on POSIX";
  ASSERT_EQ(chown(dir.file("out.HLP").c_str(), 65534, 65534), 0);
  ASSERT_EQ(koru({"-f", "demo.txt", "out"}).exitCode, 0);
  struct stat info {};
  ASSERT_EQ(stat(dir.file("out.HLP").c_str(), &info), 0);
  EXPECT_EQ(info.st_uid, 65534u);
  EXPECT_EQ(info.st_gid, 65534u);
}

TEST_F(FailedRun, ALinkedTargetIsWrittenThroughAndStaysALink) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "symbolic links of the POSIX kind";
  fs::create_directory(dir.file("real"));
  fs::rename(dir.file("out.HLP"), dir.file("real/out.HLP"));
  fs::create_symlink("real/out.HLP", dir.file("out.HLP"));
  testkit::writeFile(dir.file("bad.txt"), ".topicX\n");
  ASSERT_EQ(koru({"-f", "bad.txt", "out"}).exitCode, 1);
  EXPECT_EQ(testkit::readFile(dir.file("real/out.HLP")), oldHelp);
  EXPECT_EQ(snapshot(dir.file("real")).size(), 1u);

  ASSERT_EQ(koru({"-f", "demo.txt", "out"}).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(dir.file("out.HLP")));
  EXPECT_EQ(testkit::readFile(dir.file("real/out.HLP")).substr(0, 4), "MUPK");
  EXPECT_EQ(snapshot(dir.file("real")).size(), 1u);
}

// A rename would replace a device with a file, and give one of two links
// a file of its own: such targets are written where they are.
TEST_F(FailedRun, DevicesAndFilesOfSeveralLinksAreWrittenInPlace) {
  if (testkit::koruIsWindowsProgram()) GTEST_SKIP() << "POSIX devices";
  fs::create_symlink("/dev/null", dir.file("null.H"));
  fs::create_hard_link(dir.file("out.HLP"), dir.file("second.HLP"));
  ASSERT_EQ(koru({"-f", "demo.txt", "out", "null.H"}).exitCode, 0);
  EXPECT_TRUE(fs::is_symlink(dir.file("null.H")));
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  EXPECT_EQ(fs::hard_link_count(dir.file("out.HLP")), 2u);
  EXPECT_EQ(testkit::readFile(dir.file("second.HLP")).substr(0, 4), "MUPK");
  EXPECT_EQ(snapshot(dir.path()).size(), 5u);
}

// A folder that takes no new file still lets a writable file in it be
// written in place; the run drops root's privileges, which would ignore
// the folder's permissions.
TEST_F(FailedRun, AFileInAReadOnlyFolderIsWrittenInPlace) {
  if (testkit::koruIsWindowsProgram())
    GTEST_SKIP() << "POSIX folder permissions";
  fs::create_directory(dir.file("locked"));
  testkit::writeFile(dir.file("locked/out.HLP"), oldHelp);
  testkit::writeFile(dir.file("locked/out.H"), oldSymbols);
  chmod(dir.path().c_str(), 0755);
  chmod(dir.file("demo.txt").c_str(), 0644);
  chmod(dir.file("locked/out.HLP").c_str(), 0666);
  chmod(dir.file("locked/out.H").c_str(), 0666);
  chmod(dir.file("locked").c_str(), 0555);
  std::vector<std::string> args{"-q", "-f", "demo.txt", "locked/out"};
  std::string program = testkit::koruBinary();
  if (geteuid() == 0) {
    args.insert(args.begin(),
                {"--reuid=65534", "--regid=65534", "--clear-groups", program});
    program = "/usr/bin/setpriv";
  }
  const testkit::RunResult result =
      testkit::runProgram(program, args, "", dir.path());
  chmod(dir.file("locked").c_str(), 0755);
  EXPECT_EQ(result.exitCode, 0) << result.out << result.err;
  EXPECT_EQ(testkit::readFile(dir.file("locked/out.HLP")).substr(0, 4), "MUPK");
  EXPECT_EQ(snapshot(dir.file("locked")).size(), 2u);
}

// Two runs that write the same outputs at once leave both files of one of
// them, never one of each: each source marks what it writes.
TEST_F(FailedRun, TwoRunsAtOnceLeaveTheFilesOfOne) {
  for (const char* mark : {"First", "Second"})
    testkit::writeFile(dir.file(std::string(mark) + ".txt"),
                       ".topic " + std::string(mark) + "\n" + mark + "\n" +
                           testkit::manyTopics(500, 20));
  for (int attempt = 0; attempt < 3; ++attempt) {
    {
      std::jthread first([&] { koru({"-q", "-f", "First.txt", "out"}); });
      std::jthread second([&] { koru({"-q", "-f", "Second.txt", "out"}); });
    }
    const std::string help = testkit::readFile(dir.file("out.HLP"));
    const std::string symbols = testkit::readFile(dir.file("out.H"));
    const bool firstHelp = help.find("First") != std::string::npos;
    const bool secondHelp = help.find("Second") != std::string::npos;
    ASSERT_NE(firstHelp, secondHelp) << attempt;
    EXPECT_EQ(symbols.find("hcFirst") != std::string::npos, firstHelp)
        << attempt;
    EXPECT_EQ(symbols.find("hcSecond") != std::string::npos, secondHelp)
        << attempt;
    EXPECT_EQ(snapshot(dir.path()).size(), 5u) << attempt;
  }
}

}  // namespace
