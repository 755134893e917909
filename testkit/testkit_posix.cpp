/*
 * Runs programs and test bodies in forked children and reports how they ended. runProgram and
 * runInChild share runForked, which connects the child's standard streams to pipes, feeds and
 * drains them until both outputs close, and then waits for the child; they differ in what the
 * child does, becoming a program through execIn or calling a body. runAndSignalWhen forks on its
 * own, because it collects no output but must act while the child runs.
 */
#include "testkit/testkit.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <stdexcept>

// What testkit asks of a POSIX system: temporary directories, looking at a
// name without following links, and programs run in child processes.

namespace testkit {

ScopedTempDir::ScopedTempDir() {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "koru-test-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr)
    throw std::runtime_error("cannot create a temporary directory");
  // mkdtemp has put the real name in place of the X characters.
  path_ = pattern;
}

ScopedTempDir::~ScopedTempDir() {
  // Errors are collected here and dropped, since an exception leaving a destructor would end the
  // test program.
  std::error_code ignored;
  // Tests may leave read-only files or directories behind.
  for (auto& entry :
       std::filesystem::recursive_directory_iterator(path_, ignored))
    std::filesystem::permissions(entry.path(),
                                 std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

bool testsRunOnWindows() {
  return false;
}

bool fileExists(const std::string& path) {
  struct stat st;
  // A link counts as existing even when what it points to is gone.
  return lstat(path.c_str(), &st) == 0;
}

namespace {

// The -1 marks the end as closed: the poll loop leaves it out, and a second call does nothing.
void closeIfOpen(int& fd) {
  if (fd >= 0) close(fd);
  fd = -1;
}

// Forks a child whose standard streams are pipes, runs `inChild` there, and
// collects what it writes until it ends. `inChild` does not return.
RunResult runForked(const std::function<void()>& inChild,
                    const std::string& input) {
  int inPipe[2], outPipe[2], errPipe[2];
  if (pipe(inPipe) != 0 || pipe(outPipe) != 0 || pipe(errPipe) != 0)
    throw std::runtime_error("pipe failed");
  // Nothing buffered in the parent may be written twice.
  std::fflush(nullptr);
  pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    dup2(inPipe[0], 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    // The child must drop its spare copies. With inPipe[1] still open in it, its own standard
    // input would never come to an end.
    for (int fd :
         {inPipe[0], inPipe[1], outPipe[0], outPipe[1], errPipe[0], errPipe[1]})
      close(fd);
    inChild();
  }
  // The parent lets go of the child's ends; while it held a write end, reading that pipe would
  // never report the end.
  close(inPipe[0]);
  close(outPipe[1]);
  close(errPipe[1]);
  // A child may end without reading its input. The write then fails and closes inFd, where SIGPIPE
  // would end the tests.
  signal(SIGPIPE, SIG_IGN);

  RunResult result;
  int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
  std::size_t written = 0;
  if (input.empty()) closeIfOpen(inFd);
  // All streams are served in turn, because a child blocked on a full output pipe would stop
  // reading its input, and both sides would wait forever.
  while (outFd >= 0 || errFd >= 0) {
    pollfd fds[3];
    int n = 0;
    if (inFd >= 0) fds[n++] = {inFd, POLLOUT, 0};
    if (outFd >= 0) fds[n++] = {outFd, POLLIN, 0};
    if (errFd >= 0) fds[n++] = {errFd, POLLIN, 0};
    if (poll(fds, static_cast<nfds_t>(n), -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < n; ++i) {
      // A closed pipe also sets revents, without being asked for; the read below then gives 0 and
      // closes that end.
      if (fds[i].revents == 0) continue;
      if (fds[i].fd == inFd) {
        ssize_t w = write(inFd, input.data() + written, input.size() - written);
        if (w > 0) written += static_cast<std::size_t>(w);
        // A write may take only part of the input; the rest waits for the next round.
        if (w < 0 || written == input.size()) closeIfOpen(inFd);
        continue;
      }
      char buf[65536];
      ssize_t r = read(fds[i].fd, buf, sizeof buf);
      std::string& sink = fds[i].fd == outFd ? result.out : result.err;
      if (r > 0) {
        sink.append(buf, static_cast<std::size_t>(r));
        continue;
      }
      if (fds[i].fd == outFd)
        closeIfOpen(outFd);
      else
        closeIfOpen(errFd);
    }
  }
  closeIfOpen(inFd);
  int status = 0;
  rusage usage{};
  // wait4 gives the resource use of this one child along with its status, and is repeated when a
  // signal interrupts it.
  while (wait4(pid, &status, 0, &usage) < 0 && errno == EINTR) {
  }
  result.exitCode =
      WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.peakKilobytes = usage.ru_maxrss;
  return result;
}

// In a forked child: becomes the program, run in the working directory.
[[noreturn]] void execIn(const std::string& program,
                         const std::vector<std::string>& args,
                         const std::string& workDir) {
  // The codes tell a failed change of folder, 126, from a program that could not be started, 127.
  // _exit skips the exit handlers inherited from the parent.
  if (!workDir.empty() && chdir(workDir.c_str()) != 0) _exit(126);
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  execvp(program.c_str(), argv.data());
  _exit(127);
}

}  // namespace

RunResult runProgram(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& input, const std::string& workDir) {
  return runForked([&] { execIn(program, args, workDir); }, input);
}

int runAndSignalWhen(const std::string& program,
                     const std::vector<std::string>& args,
                     const std::string& workDir, int signalNumber,
                     const std::function<bool()>& ready) {
  std::fflush(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3; ++fd) dup2(null, fd);
    // On a busy machine the watching parent must get its turns before the
    // run ends, or the moment to signal it is missed.
    setpriority(PRIO_PROCESS, 0, 19);
    execIn(program, args, workDir);
  }
  bool sent = false;
  int status = 0;
  // WNOHANG gives 0 while the child runs, which keeps the loop polling. Once the signal is sent
  // the call blocks until the child ends, so ready is not asked again.
  while (waitpid(pid, &status, sent ? 0 : WNOHANG) == 0) {
    if (ready()) {
      kill(pid, signalNumber);
      sent = true;
    } else {
      usleep(1000);
    }
  }
  if (!sent) return -1;
  return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status);
}

RunResult runInChild(const std::function<void()>& body) {
  return runForked(
      [&] {
        body();
        // _exit does not flush, so buffered output would be lost without this; a plain return
        // would go on running the test program in the child.
        std::fflush(nullptr);
        _exit(0);
      },
      "");
}

}  // namespace testkit
