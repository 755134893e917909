#include "testkit/testkit.h"

#include <windows.h>
// After windows.h, which they need.
#include <fcntl.h>
#include <io.h>
#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <stdexcept>
#include <thread>

#include "platform/system_win32.h"

// What testkit asks of Windows: temporary directories, and programs run in
// child processes. runInChild has no fork to lean on: the test program runs
// again with a filter for the current test, and in that run the n-th call
// of runInChild runs its body, the calls before it giving nothing back;
// until that call the run's output goes nowhere.

namespace testkit {

namespace {

constexpr const char* childCallVariable = "KORU_TESTKIT_CHILD_CALL";
constexpr const char* childDirectoriesVariable = "KORU_TESTKIT_CHILD_DIRS";

// One argument as the runtime's reading of a command line gives it back.
std::wstring quoted(const std::wstring& argument) {
  if (!argument.empty() &&
      argument.find_first_of(L" \t\n\v\"") == std::wstring::npos)
    return argument;
  std::wstring result = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    result.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
    backslashes = 0;
    result += c;
  }
  result.append(backslashes * 2, L'\\');
  return result + L"\"";
}

std::string drain(HANDLE pipe) {
  std::string bytes;
  char block[65536];
  DWORD got = 0;
  while (ReadFile(pipe, block, sizeof block, &got, nullptr) != 0 && got > 0)
    bytes.append(block, got);
  return bytes;
}

struct TPipe {
  HANDLE read = INVALID_HANDLE_VALUE;
  HANDLE write = INVALID_HANDLE_VALUE;
};

// A pipe whose end for the child is inherited and the other end is not.
TPipe inheritedPipe(bool childReads) {
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  TPipe pipe;
  if (CreatePipe(&pipe.read, &pipe.write, &inherit, 0) == 0)
    throw std::runtime_error("CreatePipe failed");
  SetHandleInformation(childReads ? pipe.write : pipe.read, HANDLE_FLAG_INHERIT,
                       0);
  return pipe;
}

RunResult runCommand(const std::wstring& commandLine, const std::string& input,
                     const std::string& workDir,
                     const std::map<std::string, std::string>& environment) {
  TPipe in = inheritedPipe(true);
  TPipe out = inheritedPipe(false);
  TPipe err = inheritedPipe(false);
  STARTUPINFOW start{};
  start.cb = sizeof start;
  start.dwFlags = STARTF_USESTDHANDLES;
  start.hStdInput = in.read;
  start.hStdOutput = out.write;
  start.hStdError = err.write;
  for (const auto& [name, value] : environment)
    SetEnvironmentVariableA(name.c_str(), value.c_str());
  std::wstring line = commandLine;
  const std::wstring folder = wideText(workDir);
  PROCESS_INFORMATION process{};
  const bool started =
      CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr,
                     folder.empty() ? nullptr : folder.c_str(), &start,
                     &process) != 0;
  for (const auto& entry : environment)
    SetEnvironmentVariableA(entry.first.c_str(), nullptr);
  for (HANDLE childEnd : {in.read, out.write, err.write}) CloseHandle(childEnd);
  RunResult result;
  if (!started) {
    for (HANDLE ours : {in.write, out.read, err.read}) CloseHandle(ours);
    result.exitCode = 127;
    return result;
  }
  std::thread feeder([&] {
    DWORD put = 0;
    std::size_t written = 0;
    while (written < input.size() &&
           WriteFile(in.write, input.data() + written,
                     static_cast<DWORD>(input.size() - written), &put,
                     nullptr) != 0)
      written += put;
    CloseHandle(in.write);
  });
  std::thread errors([&] { result.err = drain(err.read); });
  result.out = drain(out.read);
  errors.join();
  feeder.join();
  CloseHandle(out.read);
  CloseHandle(err.read);
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = 0;
  GetExitCodeProcess(process.hProcess, &code);
  result.exitCode = static_cast<int>(code);
  PROCESS_MEMORY_COUNTERS memory{};
  if (K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory) != 0)
    result.peakKilobytes = static_cast<long>(memory.PeakWorkingSetSize / 1024);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return result;
}

// In a run of the test program for one call of runInChild: which call, and
// the directories the test had made before it.
struct TChildRun {
  int call = 0;
  std::vector<std::string> directories;
  int savedOut = -1;
  int savedErr = -1;

  TChildRun() {
    const char* asked = std::getenv(childCallVariable);
    if (asked == nullptr) return;
    call = std::atoi(asked);
    const std::string made = std::getenv(childDirectoriesVariable) != nullptr
                                 ? std::getenv(childDirectoriesVariable)
                                 : "";
    for (std::size_t at = 0; at < made.size();) {
      const std::size_t end = std::min(made.find('|', at), made.size());
      directories.push_back(made.substr(at, end - at));
      at = end + 1;
    }
    // Until the call, what the test program writes goes nowhere.
    std::fflush(nullptr);
    savedOut = _dup(1);
    savedErr = _dup(2);
    const int nowhere = _open("NUL", _O_WRONLY);
    _dup2(nowhere, 1);
    _dup2(nowhere, 2);
    _close(nowhere);
  }

  void restoreOutput() const {
    std::fflush(nullptr);
    _dup2(savedOut, 1);
    _dup2(savedErr, 2);
    _setmode(1, _O_BINARY);
    _setmode(2, _O_BINARY);
  }
};

const TChildRun childRun;

std::string currentTest() {
  const ::testing::TestInfo* test =
      ::testing::UnitTest::GetInstance()->current_test_info();
  return test == nullptr
             ? std::string()
             : std::string(test->test_suite_name()) + "." + test->name();
}

// The directories each test has made, in order.
std::vector<std::string>& madeDirectories(const std::string& test) {
  static std::map<std::string, std::vector<std::string>> made;
  return made[test];
}

}  // namespace

ScopedTempDir::ScopedTempDir() {
  // The run for runInChild takes the directories its test made before the
  // call, so that the body finds what the test put there.
  std::vector<std::string>& made = madeDirectories(currentTest());
  if (childRun.call != 0 && made.size() < childRun.directories.size()) {
    path_ = childRun.directories[made.size()];
    made.push_back(path_);
    return;
  }
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  thread_local std::mt19937 random{std::random_device{}()};
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path name =
        base / ("koru-test-" + std::to_string(random() % 1000000000));
    if (CreateDirectoryW(name.wstring().c_str(), nullptr) != 0) {
      path_ = name.string();
      made.push_back(path_);
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory");
}

ScopedTempDir::~ScopedTempDir() {
  // The extended form reaches names longer than the plain one allows;
  // read-only files go as well.
  const std::filesystem::path root(L"\\\\?\\" + wideText(path_));
  std::error_code ignored;
  for (std::filesystem::recursive_directory_iterator entry(root, ignored), end;
       !ignored && entry != end; entry.increment(ignored))
    SetFileAttributesW(entry->path().c_str(), FILE_ATTRIBUTE_NORMAL);
  std::filesystem::remove_all(root, ignored);
}

bool testsRunOnWindows() {
  return true;
}

bool fileExists(const std::string& path) {
  return GetFileAttributesW(wideText(path).c_str()) != INVALID_FILE_ATTRIBUTES;
}

RunResult runProgram(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& input, const std::string& workDir) {
  std::wstring line = quoted(wideText(program));
  for (const std::string& arg : args) line += L" " + quoted(wideText(arg));
  return runCommand(line, input, workDir, {});
}

int runAndSignalWhen(const std::string&, const std::vector<std::string>&,
                     const std::string&, int, const std::function<bool()>&) {
  throw std::runtime_error("Windows programs are not ended by signals");
}

RunResult runInChild(const std::function<void()>& body) {
  static std::map<std::string, int> calls;
  const std::string test = currentTest();
  const int call = ++calls[test];
  if (childRun.call != 0) {
    if (call != childRun.call) return {};
    childRun.restoreOutput();
    body();
    std::fflush(nullptr);
    _exit(0);
  }
  wchar_t self[MAX_PATH + 1] = {};
  GetModuleFileNameW(nullptr, self, MAX_PATH);
  const std::wstring line =
      quoted(self) + L" " + quoted(wideText("--gtest_filter=" + test));
  std::string directories;
  for (const std::string& made : madeDirectories(test))
    directories += (directories.empty() ? "" : "|") + made;
  return runCommand(line, "", "",
                    {{childCallVariable, std::to_string(call)},
                     {childDirectoriesVariable, directories}});
}

}  // namespace testkit
