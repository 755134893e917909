/*
 * Locks an entry with flock on a descriptor opened just for that. Both ways of locking first try
 * without blocking; only waitFor goes on to a blocking call. The object keeps a descriptor only in
 * the held state, and otherwise stores -1.
 */
#include "platform/entry_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

namespace {

int openForLocking(const std::string& name) {
  // Read-only, so that folders open as well; O_NONBLOCK keeps a FIFO from
  // waiting for a writer.
  int fd = -1;
  do {
    fd = open(name.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// The lock belongs to this one open of the entry, so a second TEntryLock on it in the same process
// finds it busy too. A signal only repeats the call.
int lockOnce(int fd, int how) {
  int result = -1;
  do {
    result = flock(fd, how);
  } while (result != 0 && errno == EINTR);
  return result;
}

}  // namespace

TEntryLock TEntryLock::waitFor(const std::string& name,
                               const std::function<void()>& onWait) {
  const int fd = openForLocking(name);
  if (fd < 0) return TEntryLock(-1, TState::unavailable);
  if (lockOnce(fd, LOCK_EX | LOCK_NB) == 0) return TEntryLock(fd, TState::held);
  // Still the errno of the first try. If the blocking call fails as well, control falls through to
  // unavailable.
  if (errno == EWOULDBLOCK) {
    if (onWait) onWait();
    if (lockOnce(fd, LOCK_EX) == 0) return TEntryLock(fd, TState::held);
  }
  close(fd);
  return TEntryLock(-1, TState::unavailable);
}

TEntryLock TEntryLock::tryFor(const std::string& name) {
  const int fd = openForLocking(name);
  if (fd < 0) return TEntryLock(-1, TState::unavailable);
  if (lockOnce(fd, LOCK_EX | LOCK_NB) == 0) return TEntryLock(fd, TState::held);
  // Decided before close, which may change errno.
  const TState state =
      errno == EWOULDBLOCK ? TState::busy : TState::unavailable;
  close(fd);
  return TEntryLock(-1, state);
}

// The source is left with -1, so its destructor closes nothing.
TEntryLock::TEntryLock(TEntryLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      state_(std::exchange(other.state_, TState::unavailable)) {}

TEntryLock& TEntryLock::operator=(TEntryLock&& other) noexcept {
  // Self-assignment would otherwise close the descriptor and lose the lock.
  if (this != &other) {
    if (handle_ >= 0) close(handle_);
    handle_ = std::exchange(other.handle_, -1);
    state_ = std::exchange(other.state_, TState::unavailable);
  }
  return *this;
}

TEntryLock::~TEntryLock() {
  // Closing the last handle releases the lock.
  if (handle_ >= 0) close(handle_);
}
