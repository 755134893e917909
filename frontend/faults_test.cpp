// Faults around the three files, run as the real binary: sources and outputs
// that are FIFOs, devices or directories, and names that lead to one file.
// Every such run ends with a message and status 1, and changes none of the
// user's files that it was not told to write.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

using testkit::banner;
const std::string source = ".topic A\nSee {B}.\n\n.topic B\nText.\n";
const std::string symbols =
    "const\r\n"
    "  hcA                    = 3,\r\n"
    "  hcB                    = 4;\r\n";

// What a case puts into the directory besides the source demo.txt.
struct TEntry {
  enum Kind { file, directory, fifo, symlink, hardlink } kind;
  std::string name;
  std::string content = "";  // bytes of a file, target of a link
};

struct TFaultCase {
  const char* what;
  std::vector<TEntry> entries;
  std::vector<std::string> args;
  std::string answers;                // keys for the overwrite prompts
  std::string message;                // standard output after the banner
  std::string kept = "demo.txt";      // a file whose bytes must not change
  std::vector<std::string> absent{};  // names the run must not create
};

const TFaultCase faultCases[] = {
    {"a FIFO as source is refused without waiting for a writer",
     {{TEntry::fifo, "pipe.txt"}},
     {"pipe.txt"},
     "",
     "Error: pipe.HLP File pipe.txt cannot be read.\n",
     "demo.txt",
     {"pipe.HLP", "pipe.H"}},
    {"a device as source would never end",
     {{TEntry::symlink, "zero.txt", "/dev/zero"}},
     {"zero.txt"},
     "",
     "Error: zero.HLP File zero.txt cannot be read.\n",
     "demo.txt",
     {"zero.HLP", "zero.H"}},
    {"a FIFO without a reader as help file",
     {{TEntry::fifo, "pipe.HLP"}},
     {"demo.txt", "pipe.HLP", "out.H"},
     "y",
     "Error: pipe.HLP File pipe.HLP cannot be created.\n"},
    {"a FIFO without a reader as symbol file",
     {{TEntry::fifo, "pipe.H"}},
     {"demo.txt", "out", "pipe.H"},
     "y",
     "Error: out.HLP File pipe.H cannot be created.\n",
     "demo.txt",
     {"out.HLP"}},
    {"a directory as help file",
     {{TEntry::directory, "out.HLP"}},
     {"demo.txt", "out"},
     "y",
     "Error: out.HLP File out.HLP cannot be created.\n"},
    {"a directory as symbol file",
     {{TEntry::directory, "out.H"}},
     {"demo.txt", "out"},
     "y",
     "Error: out.HLP File out.H cannot be created.\n",
     "demo.txt",
     {"out.HLP"}},
    // Links to later topics carry their numbers at once, so the first move
    // back is the one to the header, once the source has been read.
    {"a help file that cannot go back to write its header",
     {{TEntry::symlink, "null.HLP", "/dev/null"}},
     {"demo.txt", "null.HLP", "out.H"},
     "y",
     "Error: null.HLP(3): File null.HLP cannot be written.\n"},
    {"the source named as help file",
     {},
     {"demo.txt", "demo.txt"},
     "y",
     "Error: demo.txt File demo.txt is also the source.\n"},
    {"the source is the symbol file the help file name leads to",
     {{TEntry::file, "x.H", source}},
     {"x.H"},
     "y",
     "Error: x.HLP File x.H is also the source.\n",
     "x.H",
     {"x.HLP"}},
    {"a symbolic link to the source as help file",
     {{TEntry::symlink, "link.HLP", "demo.txt"}},
     {"demo.txt", "link.HLP"},
     "y",
     "Error: link.HLP File link.HLP is also the source.\n"},
    {"a hard link to the source as symbol file",
     {{TEntry::hardlink, "copy.H", "demo.txt"}},
     {"demo.txt", "out", "copy.H"},
     "y",
     "Error: out.HLP File copy.H is also the source.\n",
     "demo.txt",
     {"out.HLP"}},
    {"one existing file as help file and symbol file",
     {{TEntry::file, "both.H", "old"}},
     {"demo.txt", "both.H", "both.H"},
     "yy",
     "Error: both.H File both.H is also the help file.\n",
     "both.H"},
    {"one new file under two spellings as help file and symbol file",
     {},
     {"demo.txt", "new.H", "./new.H"},
     "",
     "Error: new.H File ./new.H is also the help file.\n"},
};

void PrintTo(const TFaultCase& fault, std::ostream* out) {
  *out << fault.what;
}

class FaultRun : public testing::Test {
 protected:
  void SetUp() override { testkit::writeFile(dir.file("demo.txt"), source); }

  void create(const TEntry& entry) {
    const std::string path = dir.file(entry.name);
    switch (entry.kind) {
      case TEntry::file:
        testkit::writeFile(path, entry.content);
        return;
      case TEntry::directory:
        fs::create_directory(path);
        return;
      case TEntry::fifo:
        ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
        return;
      case TEntry::symlink:
        fs::create_symlink(entry.content, path);
        return;
      case TEntry::hardlink:
        fs::create_hard_link(dir.file(entry.content), path);
        return;
    }
  }

  // The run is cut short should it ever wait for the other end of a FIFO.
  testkit::RunResult koru(std::vector<std::string> args,
                          const std::string& answers) {
    const std::vector<std::string> command = testkit::koruCommand();
    args.insert(args.begin(), command.begin(), command.end());
    args.insert(args.begin(), "20");
    return testkit::runProgram("/usr/bin/timeout", args, answers, dir.path());
  }

  testkit::ScopedTempDir dir;
};

class Faults : public FaultRun,
               public testing::WithParamInterface<TFaultCase> {};

// FIFOs and devices are files of POSIX systems, which a Windows program
// does not meet.
bool posixFilesOnly(const TFaultCase& fault) {
  for (const TEntry& entry : fault.entries) {
    if (entry.kind == TEntry::fifo || entry.content.starts_with("/dev/"))
      return true;
  }
  return false;
}

TEST_P(Faults, EndsWithAMessageAndStatus1) {
  const TFaultCase& fault = GetParam();
  if (testkit::koruIsWindowsProgram() && posixFilesOnly(fault))
    GTEST_SKIP() << "a POSIX file";
  for (const TEntry& entry : fault.entries) create(entry);
  const std::string kept = testkit::readFile(dir.file(fault.kept));
  const testkit::RunResult result = koru(fault.args, fault.answers);
  EXPECT_EQ(result.exitCode, 1) << fault.what;
  EXPECT_EQ(result.out, banner + fault.message) << fault.what;
  EXPECT_EQ(testkit::readFile(dir.file(fault.kept)), kept) << fault.what;
  for (const std::string& name : fault.absent)
    EXPECT_FALSE(testkit::fileExists(dir.file(name))) << fault.what << name;
}

INSTANTIATE_TEST_SUITE_P(Files, Faults, testing::ValuesIn(faultCases));

// One end of a FIFO held by the test, without waiting for the other.
class TFifoEnd {
 public:
  TFifoEnd(const std::string& path, int flags)
      : fd(open(path.c_str(), flags | O_NONBLOCK)) {}
  ~TFifoEnd() {
    if (fd >= 0) close(fd);
  }
  TFifoEnd(const TFifoEnd&) = delete;
  TFifoEnd& operator=(const TFifoEnd&) = delete;

  bool isOpen() const { return fd >= 0; }
  // Whatever is waiting in the FIFO.
  std::string drain() const {
    std::string bytes;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(fd, chunk, sizeof chunk)) > 0)
      bytes.append(chunk, static_cast<std::size_t>(got));
    return bytes;
  }
  bool put(const std::string& bytes) const {
    return write(fd, bytes.data(), bytes.size()) ==
           static_cast<ssize_t>(bytes.size());
  }

 private:
  int fd;
};

using FifoPeers = FaultRun;

TEST_F(FifoPeers, ASymbolFileFifoWithAReaderGetsTheListing) {
  // Wine shows a FIFO to a Windows program as a regular file, which koru
  // then writes beside and replaces.
  if (testkit::koruIsWindowsProgram()) GTEST_SKIP() << "POSIX FIFOs";
  ASSERT_EQ(mkfifo(dir.file("pipe.H").c_str(), 0600), 0);
  const TFifoEnd reader(dir.file("pipe.H"), O_RDONLY);
  ASSERT_TRUE(reader.isOpen());
  const testkit::RunResult result = koru({"demo.txt", "out", "pipe.H"}, "y");
  EXPECT_EQ(result.exitCode, 0) << result.out;
  EXPECT_EQ(reader.drain(), symbols);
}

TEST_F(FifoPeers, AHelpFileFifoWithAReaderGetsNothing) {
  // Wine shows a FIFO to a Windows program as a regular file, which koru
  // then writes beside and replaces.
  if (testkit::koruIsWindowsProgram()) GTEST_SKIP() << "POSIX FIFOs";
  ASSERT_EQ(mkfifo(dir.file("pipe.HLP").c_str(), 0600), 0);
  const TFifoEnd reader(dir.file("pipe.HLP"), O_RDONLY);
  ASSERT_TRUE(reader.isOpen());
  const testkit::RunResult result =
      koru({"demo.txt", "pipe.HLP", "out.H"}, "y");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: pipe.HLP File pipe.HLP cannot be created.\n");
  EXPECT_EQ(reader.drain(), "");
}

// Only a regular file is a source, even when a writer stands ready.
TEST_F(FifoPeers, ASourceFifoWithAWriterIsRefused) {
  ASSERT_EQ(mkfifo(dir.file("pipe.txt").c_str(), 0600), 0);
  // Both ends in one descriptor, so that the open for writing does not fail.
  const TFifoEnd writer(dir.file("pipe.txt"), O_RDWR);
  ASSERT_TRUE(writer.isOpen());
  ASSERT_TRUE(writer.put(source));
  const testkit::RunResult result = koru({"pipe.txt"}, "");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: pipe.HLP File pipe.txt cannot be read.\n");
  EXPECT_FALSE(testkit::fileExists(dir.file("pipe.H")));
}

}  // namespace
