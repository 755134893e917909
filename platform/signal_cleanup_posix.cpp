#include "platform/signal_cleanup.h"

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <map>
#include <mutex>
#include <thread>

#include "platform/directory.h"

namespace {

constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Created once and never destroyed: the clean-up thread may still use it
// while the process exits.
struct TRegistry {
  std::recursive_mutex lock;
  std::map<long, std::string> entries;
  long nextId = 0;
  bool started = false;
  pid_t owner = 0;
  int wakeRead = -1;
  int wakeWrite = -1;
};

TRegistry& registry() {
  static TRegistry* const shared = new TRegistry;
  return *shared;
}

// Only async-signal-safe calls: the thread does the work. A child forked
// after the start and not started again has no such thread, so it ends as
// the signal says.
extern "C" void wakeCleanup(int signalNumber) {
  const int savedErrno = errno;
  TRegistry& shared = registry();
  if (getpid() == shared.owner) {
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    if (write(shared.wakeWrite, &byte, 1) == 1) {
      errno = savedErrno;
      return;
    }
  }
  signal(signalNumber, SIG_DFL);
  raise(signalNumber);
  errno = savedErrno;
}

void blockEndingSignals(sigset_t* previous) {
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signalNumber : endingSignals) sigaddset(&blocked, signalNumber);
  pthread_sigmask(SIG_BLOCK, &blocked, previous);
}

[[noreturn]] void endAsTheSignalSays(int signalNumber) {
  signal(signalNumber, SIG_DFL);
  sigset_t only;
  sigemptyset(&only);
  sigaddset(&only, signalNumber);
  pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
  raise(signalNumber);
  _exit(128 + signalNumber);
}

void cleanUpOnWake(int wakeRead) {
  unsigned char byte = 0;
  ssize_t got = 0;
  do {
    got = read(wakeRead, &byte, 1);
  } while (got < 0 && errno == EINTR);
  if (got != 1) return;
  TRegistry& shared = registry();
  // Never unlocked: the process ends with the lock held, so nothing
  // registered changes after the removal.
  shared.lock.lock();
  for (const auto& entry : shared.entries) removeTree(entry.second);
  endAsTheSignalSays(byte);
}

// Called with the lock held. A child forked after the start has the
// registry but not the thread, so it starts one of its own.
void start(TRegistry& shared) {
  if (shared.started && shared.owner == getpid()) return;
  if (shared.started) {
    close(shared.wakeRead);
    close(shared.wakeWrite);
    shared.entries.clear();
  }
  int ends[2];
  if (pipe(ends) != 0) return;
  fcntl(ends[0], F_SETFD, FD_CLOEXEC);
  fcntl(ends[1], F_SETFD, FD_CLOEXEC);
  // A full pipe already wakes the thread; the handler must never block.
  fcntl(ends[1], F_SETFL, O_NONBLOCK);
  shared.wakeRead = ends[0];
  shared.wakeWrite = ends[1];
  shared.owner = getpid();
  sigset_t previous;
  blockEndingSignals(&previous);
  std::thread(cleanUpOnWake, ends[0]).detach();
  pthread_sigmask(SIG_SETMASK, &previous, nullptr);
  struct sigaction action {};
  action.sa_handler = wakeCleanup;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (int signalNumber : endingSignals) {
    struct sigaction current {};
    sigaction(signalNumber, nullptr, &current);
    if (current.sa_handler == SIG_IGN) continue;
    sigaction(signalNumber, &action, nullptr);
  }
  shared.started = true;
}

}  // namespace

TSignalCleanup::TSignalCleanup(const std::string& name) {
  TRegistry& shared = registry();
  const std::lock_guard<std::recursive_mutex> guard(shared.lock);
  start(shared);
  id_ = shared.nextId++;
  shared.entries.emplace(id_, name);
}

TSignalCleanup::~TSignalCleanup() {
  TRegistry& shared = registry();
  const std::lock_guard<std::recursive_mutex> guard(shared.lock);
  shared.entries.erase(id_);
}

TSignalCleanupHold::TSignalCleanupHold() {
  TRegistry& shared = registry();
  shared.lock.lock();
  start(shared);
}

TSignalCleanupHold::~TSignalCleanupHold() {
  registry().lock.unlock();
}
