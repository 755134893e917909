// What only Windows has around the three files, run as the real koru.exe:
// drive letters and backslashes, read-only files, files another process
// holds without sharing, paths longer than the plain limit, the console.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/system_win32.h"
#include "testkit/testkit.h"

namespace {

using testkit::banner;
// The two topics refer to each other by name only, so their order here decides the numbers
// expected below: A comes first and gets 3, B follows with 4.
const std::string source = ".topic A\nSee {B}.\n\n.topic B\nText.\n";
// Compared with the symbol file as a whole, so the padding, the CR LF line ends and the last
// semicolon count too. A change to the source above needs one here.
const std::string symbols =
    "const\r\n"
    "  hcA                    = 3,\r\n"
    "  hcB                    = 4;\r\n";

std::string backslashed(std::string name) {
  std::replace(name.begin(), name.end(), '/', '\\');
  return name;
}

class WindowsFiles : public testing::Test {
 protected:
  void SetUp() override { testkit::writeFile(dir.file("demo.txt"), source); }

  // Relative names such as demo.txt mean the files in dir. The input is what koru finds on
  // standard input, empty unless a test has to answer something.
  testkit::RunResult koru(const std::vector<std::string>& args,
                          const std::string& input = "") {
    return testkit::runKoru(args, input, dir.path());
  }

  testkit::ScopedTempDir dir;
};

TEST_F(WindowsFiles, DriveLettersAndBackslashesStayInTheDerivedNames) {
  CreateDirectoryW(wideText(dir.file("sub")).c_str(), nullptr);
  testkit::writeFile(dir.file("sub/demo.TXT"), source);
  const std::string absolute = backslashed(dir.file("sub\\demo"));
  // Without a drive letter the first name below would not test what the test is for.
  ASSERT_EQ(absolute[1], ':');
  for (const std::string& name : {absolute, std::string("sub\\demo")}) {
    // Both names lead to the same outputs, so the second round finds those of the first; --force
    // keeps that from raising the overwrite question.
    const testkit::RunResult result = koru({"--force", name});
    EXPECT_TRUE(testkit::endedWith(result, 0, banner)) << name;
    EXPECT_EQ(testkit::readFile(dir.file("sub/demo.H")), symbols) << name;
    EXPECT_EQ(testkit::readFile(dir.file("sub/demo.HLP")).substr(0, 4), "MUPK");
  }
  const testkit::RunResult missing = koru({"C:\\no\\such\\demo"});
  EXPECT_EQ(missing.exitCode, 1);
  EXPECT_EQ(missing.out,
            banner + "Error:  File C:\\no\\such\\demo.TXT not found.\n");
}

TEST_F(WindowsFiles, AReadOnlyOutputIsNotReplaced) {
  testkit::writeFile(dir.file("demo.HLP"), "old help");
  SetFileAttributesW(wideText(dir.file("demo.HLP")).c_str(),
                     FILE_ATTRIBUTE_READONLY);
  // Probes whether the attribute binds this user at all. OPEN_EXISTING leaves the old content
  // alone, and the handle is closed before the skip because it shares the file with no one.
  const HANDLE writable =
      CreateFileW(wideText(dir.file("demo.HLP")).c_str(), GENERIC_WRITE, 0,
                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (writable != INVALID_HANDLE_VALUE) {
    CloseHandle(writable);
    GTEST_SKIP() << "read-only files do not bind this user (wine as root)";
  }
  // The answer is y, so a refused overwrite cannot be the reason for status 1 and the kept
  // content.
  const testkit::RunResult result = koru({"demo.txt"}, "y");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner + "Error: demo.HLP File demo.HLP cannot be created.\n");
  EXPECT_EQ(testkit::readFile(dir.file("demo.HLP")), "old help");
}

// Another process has the file open and shares it with no one.
TEST_F(WindowsFiles, FilesHeldWithoutSharingAreErrors) {
  const struct {
    std::string held;
    std::string message;
  } cases[] = {
      {"demo.txt", "Error: demo.HLP File demo.txt cannot be read.\n"},
      // The new symbol file cannot take the place of the one held.
      {"demo.H", "Error: demo.HLP(3): File demo.H cannot be written.\n"},
  };
  for (const auto& c : cases) {
    // demo.txt has to stay a source that compiles, as the second case needs it to get as far as
    // the symbol file.
    const std::string before = c.held == "demo.txt" ? source : "old";
    testkit::writeFile(dir.file(c.held), before);
    // The share mode 0 makes every other open of the file fail until this handle is closed.
    const HANDLE held =
        CreateFileW(wideText(dir.file(c.held)).c_str(), GENERIC_READ, 0,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const testkit::RunResult result = koru({"--force", "demo.txt"});
    // Closed before the checks: readFile below would be refused as well while the file is held.
    CloseHandle(held);
    EXPECT_EQ(result.exitCode, 1) << c.held;
    EXPECT_EQ(result.out, banner + c.message) << c.held;
    EXPECT_EQ(testkit::readFile(dir.file(c.held)), before);
  }
}

TEST_F(WindowsFiles, NamesLongerThanThePlainLimitWork) {
  std::string folder = dir.path();
  for (int i = 0; i < 3; ++i) {
    // Each round adds 101 characters, 303 in all, which passes MAX_PATH (260) wherever dir lies.
    // CreateDirectoryW makes one level at a time, hence a call in each round.
    folder += "\\" + std::string(100, static_cast<char>('a' + i));
    CreateDirectoryW((L"\\\\?\\" + wideText(folder)).c_str(), nullptr);
  }
  ASSERT_GT(folder.size(), std::size_t{MAX_PATH});
  const std::string name = folder + "\\demo";
  const HANDLE file =
      CreateFileW((L"\\\\?\\" + wideText(name + ".txt")).c_str(), GENERIC_WRITE,
                  0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  ASSERT_NE(file, INVALID_HANDLE_VALUE);
  DWORD written = 0;
  WriteFile(file, source.data(), static_cast<DWORD>(source.size()), &written,
            nullptr);
  // Opened with share mode 0, the source could not be read by koru while this handle is open.
  CloseHandle(file);
  const testkit::RunResult result =
      koru({name + ".txt", name + ".HLP", name + ".H"});
  EXPECT_TRUE(testkit::endedWith(result, 0, banner));
  EXPECT_NE(GetFileAttributesW((L"\\\\?\\" + wideText(name + ".H")).c_str()),
            INVALID_FILE_ATTRIBUTES);
}

// The prompt reads a key from the console when standard input is one; the
// runs here get pipes, so only a run with a console of its own shows it.
TEST_F(WindowsFiles, ThePromptReadsAKeyFromTheConsole) {
  DWORD mode = 0;
  // GetConsoleMode fails on a pipe or a file, which tells a console from other input.
  if (GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) == 0)
    GTEST_SKIP() << "wine gives this run no console";
  testkit::writeFile(dir.file("demo.HLP"), "old help");
  STARTUPINFOW start{};
  start.cb = sizeof start;
  PROCESS_INFORMATION process{};
  // CreateProcessW may write into the command line, so it gets a buffer of its own that can be
  // changed. The quotes keep a program path with spaces in one piece.
  std::wstring line = L"\"" + wideText(testkit::koruBinary()) + L"\" demo.txt";
  ASSERT_NE(
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                     wideText(dir.path()).c_str(), &start, &process),
      0);
  INPUT_RECORD key{};
  key.EventType = KEY_EVENT;
  key.Event.KeyEvent.bKeyDown = TRUE;
  key.Event.KeyEvent.wRepeatCount = 1;
  key.Event.KeyEvent.uChar.UnicodeChar = L'n';
  DWORD put = 0;
  // Gives koru half a second to start and ask before the key is put into the console's input,
  // which both processes share.
  Sleep(500);
  WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), &key, 1, &put);
  // If koru still runs after ten seconds, the code read below is STILL_ACTIVE (259) and the check
  // for 1 fails instead of the test hanging.
  WaitForSingleObject(process.hProcess, 10000);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  EXPECT_EQ(code, 1u);
  EXPECT_EQ(testkit::readFile(dir.file("demo.HLP")), "old help");
}

}  // namespace
