#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace testkit {

// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes out of scope.
class ScopedTempDir {
 public:
  ScopedTempDir();
  ~ScopedTempDir();
  ScopedTempDir(const ScopedTempDir&) = delete;
  ScopedTempDir& operator=(const ScopedTempDir&) = delete;

  const std::string& path() const { return path_; }
  // The path of a name inside the directory.
  std::string file(const std::string& name) const;

 private:
  std::string path_;
};

// True when the tests themselves are Windows programs.
bool testsRunOnWindows();

// Whole-file helpers; bytes are taken as they are.
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& bytes);
bool fileExists(const std::string& path);

struct RunResult {
  int exitCode = -1;       // the exit status, or 128 + signal when killed
  std::string out;         // everything written to standard output
  std::string err;         // everything written to standard error
  long peakKilobytes = 0;  // the most resident memory the child held
};

// Runs a program with the given arguments in a working directory; a program
// named without a "/" is looked for on the PATH. Standard input is a pipe
// that receives `input` and is then closed.
RunResult runProgram(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& input, const std::string& workDir);

// Starts the program in a working directory, with its standard streams on
// /dev/null, checks `ready` every millisecond while it runs and sends it the
// signal once `ready` gives true. Gives how it ended (128 + signal when
// killed), or -1 when it ended before `ready` gave true.
int runAndSignalWhen(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& workDir, int signalNumber,
                     const std::function<bool()>& ready);

// Runs `body` in a child process, as a death test does, and gives the way
// the child ended (0 when `body` returns) and everything it wrote to its
// standard output and standard error, so that a message is compared whole.
RunResult runInChild(const std::function<void()>& body);

// Success when the run ended with `exitCode`, wrote exactly `out` to its
// standard output and nothing to its standard error; else what differs.
::testing::AssertionResult endedWith(const RunResult& run, int exitCode,
                                     const std::string& out);

// The line koru starts every run's output with.
inline const std::string banner = "Help Compiler  Version 1.0\n";

// The koru binary under test, from the KORU_BIN environment variable.
std::string koruBinary();

// The command that runs the koru binary: the words of the KORU_BIN_PREFIX
// environment variable, when set (an emulator such as "wine" for a binary
// built for another system), then the binary.
std::vector<std::string> koruCommand();

// True when the koru binary is a Windows program (its name ends in ".exe"):
// then names are looked up without regard to case, "\" separates folders,
// and POSIX files (FIFOs, devices, links) mean nothing to it.
bool koruIsWindowsProgram();

// runProgram on koruCommand().
RunResult runKoru(const std::vector<std::string>& args,
                  const std::string& input, const std::string& workDir);

// The usage text koru prints when no source is named: the bytes users have
// always seen.
inline const std::string koruUsage =
    "\n"
    "  Syntax  KORU <Help text>[.TXT] [<Help file>[.HLP] [<Symbol file>[.H]]\n"
    "\n"
    "     Help text   = Help file source\n"
    "     Help file   = Compiled help file\n"
    "     Symbol file = An include file containing all the screen names as "
    "const's\n";

// A help source of many topics of many lines, each with a reference: an
// input that takes the programs a while, so that a test can stop them
// halfway.
std::string manyTopics(int topics, int lines);

// Hex dump ("4D 55 50 4B") for readable comparisons of binary data.
std::string hex(const std::string& bytes);

}  // namespace testkit
