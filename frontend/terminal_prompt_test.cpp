// The overwrite prompt on a real terminal: the binary runs on a
// pseudo-terminal under a small supervisor that reports, once koru has
// ended, how it ended, the terminal modes it left and any input it left
// unread.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

extern "C" void ignoreSignal(int) {}

// Without the byte that ends the report, the supervisor never finished.
constexpr char reportEnd[] = "<end>";

std::string endedHow(int status) {
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  return "unknown";
}

// Runs in the child on the terminal's side; never returns.
[[noreturn]] void supervise(const std::string& workDir,
                            const std::vector<std::string>& args) {
  // Terminal signals reach the whole foreground group; the supervisor
  // outlives them to report. A handler, unlike SIG_IGN, is not inherited.
  struct sigaction action {};
  action.sa_handler = ignoreSignal;
  sigaction(SIGINT, &action, nullptr);
  if (chdir(workDir.c_str()) != 0) _exit(126);
  const std::string program = testkit::koruBinary();
  const pid_t koru = fork();
  if (koru == 0) {
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& arg : args)
      argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  while (waitpid(koru, &status, 0) < 0 && errno == EINTR) {
  }
  termios modes;
  tcgetattr(STDIN_FILENO, &modes);
  const bool restored = (modes.c_lflag & ECHO) && (modes.c_lflag & ICANON);
  // Collect what is still queued, without waiting for a line end.
  termios raw = modes;
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_cc[VMIN] = 0;
  raw.c_cc[VTIME] = 2;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  char unread[64];
  const ssize_t count = read(STDIN_FILENO, unread, sizeof unread);
  const std::string report =
      "[" + endedHow(status) + "][modes " +
      (restored ? "restored" : "changed") + "][unread " +
      testkit::hex(std::string(
          unread, count > 0 ? static_cast<std::size_t>(count) : 0)) +
      "]" + reportEnd;
  tcsetattr(STDIN_FILENO, TCSANOW, &modes);
  if (write(STDOUT_FILENO, report.data(), report.size()) < 0) _exit(125);
  _exit(0);
}

class TerminalSession {
 public:
  TerminalSession(const std::string& workDir,
                  const std::vector<std::string>& args) {
    pid_ = forkpty(&master_, nullptr, nullptr, nullptr);
    if (pid_ == 0) supervise(workDir, args);
  }
  ~TerminalSession() {
    if (master_ >= 0) close(master_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
  }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  bool started() const { return pid_ > 0; }

  // What the terminal showed until `text` appeared, the session ended or
  // ten seconds passed.
  std::string readUntil(const std::string& text) {
    std::string shown;
    while (shown.find(text) == std::string::npos) {
      pollfd output{master_, POLLIN, 0};
      if (poll(&output, 1, 10000) <= 0) break;
      char buffer[256];
      const ssize_t count = read(master_, buffer, sizeof buffer);
      if (count <= 0) break;  // EIO once the terminal side has closed
      shown.append(buffer, static_cast<std::size_t>(count));
    }
    return shown;
  }

  // Waits until the question is shown and koru has switched the terminal to
  // single keys; a key typed before that would be echoed by the terminal.
  void awaitQuestion(const std::string& question) {
    readUntil(question);
    for (int tries = 0; tries < 1000; ++tries) {
      termios modes;
      if (tcgetattr(master_, &modes) == 0 && !(modes.c_lflag & ICANON)) return;
      usleep(10000);
    }
    ADD_FAILURE() << "the terminal stayed in line mode";
  }

  void type(const std::string& keys) {
    ASSERT_EQ(write(master_, keys.data(), keys.size()),
              static_cast<ssize_t>(keys.size()));
  }

 private:
  int master_ = -1;
  pid_t pid_ = -1;
};

const std::string question =
    "File already exists: demo.HLP.  Overwrite? (y/n) ";

class TerminalPrompt : public testing::Test {
 protected:
  void SetUp() override {
    if (testkit::koruIsWindowsProgram())
      GTEST_SKIP() << "a Windows program reads keys from a console";
    testkit::writeFile(dir.file("demo.TXT"), ".topic Demo\nA topic.\n");
    testkit::writeFile(dir.file("demo.HLP"), "old help");
  }
  testkit::ScopedTempDir dir;
};

// The key is taken without Enter and shown once, by koru itself: the
// terminal does not echo it.
TEST_F(TerminalPrompt, SingleKeyWithoutEcho) {
  TerminalSession session(dir.path(), {"demo"});
  ASSERT_TRUE(session.started());
  session.awaitQuestion(question);
  session.type("y");
  const std::string rest = session.readUntil(reportEnd);
  EXPECT_EQ(rest.substr(0, 3), "y\r\n") << rest;
  EXPECT_NE(rest.find("[exit 0][modes restored][unread ]"), std::string::npos)
      << rest;
}

TEST_F(TerminalPrompt, RestOfAnEscapeSequenceIsDiscarded) {
  TerminalSession session(dir.path(), {"demo"});
  ASSERT_TRUE(session.started());
  session.awaitQuestion(question);
  session.type("\x1b[A");
  const std::string rest = session.readUntil(reportEnd);
  // Nothing of the key is echoed, only the end of the line.
  EXPECT_EQ(rest.substr(0, 2), "\r\n") << rest;
  EXPECT_NE(rest.find("[exit 1][modes restored][unread ]"), std::string::npos)
      << rest;
  EXPECT_EQ(testkit::readFile(dir.file("demo.HLP")), "old help");
}

TEST_F(TerminalPrompt, InterruptRestoresTheTerminal) {
  TerminalSession session(dir.path(), {"demo"});
  ASSERT_TRUE(session.started());
  session.awaitQuestion(question);
  session.type("\x03");  // the terminal's interrupt key
  const std::string rest = session.readUntil(reportEnd);
  EXPECT_NE(rest.find("[signal 2][modes restored]"), std::string::npos) << rest;
  EXPECT_EQ(testkit::readFile(dir.file("demo.HLP")), "old help");
}

}  // namespace
