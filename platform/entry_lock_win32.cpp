#include "platform/entry_lock.h"

#include <windows.h>

#include <utility>

#include "platform/system_win32.h"

// The lock is a byte range far past any end of file: the system's locks
// bind reads and writes too, even through the holder's other handles, and
// none reaches that far.

namespace {

constexpr DWORD lockedOffsetHigh = 0xFFFFFFFF;
constexpr DWORD lockedOffsetLow = 0xFFFFFFFE;

HANDLE openForLocking(const std::string& name) {
  // Folders open only for their attributes; files for reading. Others may
  // do anything meanwhile, as without the lock.
  return CreateFileW(systemPath(name).c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

bool lock(HANDLE handle, bool wait) {
  OVERLAPPED place{};
  place.Offset = lockedOffsetLow;
  place.OffsetHigh = lockedOffsetHigh;
  const DWORD flags =
      LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(handle, flags, 0, 1, 0, &place) != 0;
}

bool heldByAnother() {
  const DWORD error = GetLastError();
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING;
}

// Handles of the system fit in 32 bits, by its promise to 32-bit programs.
int kept(HANDLE handle) {
  return static_cast<int>(HandleToLong(handle));
}

HANDLE handleOf(int kept) {
  return LongToHandle(kept);
}

}  // namespace

TEntryLock TEntryLock::waitFor(const std::string& name,
                               const std::function<void()>& onWait) {
  const HANDLE handle = openForLocking(name);
  if (handle == INVALID_HANDLE_VALUE)
    return TEntryLock(-1, TState::unavailable);
  if (lock(handle, false)) return TEntryLock(kept(handle), TState::held);
  if (heldByAnother()) {
    if (onWait) onWait();
    if (lock(handle, true)) return TEntryLock(kept(handle), TState::held);
  }
  CloseHandle(handle);
  return TEntryLock(-1, TState::unavailable);
}

TEntryLock TEntryLock::tryFor(const std::string& name) {
  const HANDLE handle = openForLocking(name);
  if (handle == INVALID_HANDLE_VALUE)
    return TEntryLock(-1, TState::unavailable);
  if (lock(handle, false)) return TEntryLock(kept(handle), TState::held);
  const TState state = heldByAnother() ? TState::busy : TState::unavailable;
  CloseHandle(handle);
  return TEntryLock(-1, state);
}

TEntryLock::TEntryLock(TEntryLock&& other) noexcept
    : handle_(std::exchange(other.handle_, -1)),
      state_(std::exchange(other.state_, TState::unavailable)) {}

TEntryLock& TEntryLock::operator=(TEntryLock&& other) noexcept {
  if (this != &other) {
    if (handle_ != -1) CloseHandle(handleOf(handle_));
    handle_ = std::exchange(other.handle_, -1);
    state_ = std::exchange(other.state_, TState::unavailable);
  }
  return *this;
}

TEntryLock::~TEntryLock() {
  // Closing the handle releases the lock.
  if (handle_ != -1) CloseHandle(handleOf(handle_));
}
