#include "platform/entry_lock.h"

#include <windows.h>

#include <utility>

#include "platform/system_win32.h"

// A file is locked by a byte range far past any end of file (the system's
// locks bind reads and writes too, even through the holder's other
// handles, and none reaches that far). A folder takes no byte range: its
// lock is a handle with the right to add entries that shares that right
// with no one, so that a second such handle meets a sharing violation,
// while listing, renaming and removing go on and entries are made as ever.

namespace {

constexpr DWORD lockedOffsetHigh = 0xFFFFFFFF;
constexpr DWORD lockedOffsetLow = 0xFFFFFFFE;
constexpr DWORD waitMilliseconds = 20;

bool isFolder(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

HANDLE openFolderLock(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_ADD_FILE,
                     FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                     OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
}

HANDLE openFile(const std::wstring& path) {
  return CreateFileW(path.c_str(), GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

bool lockRange(HANDLE handle, bool wait) {
  OVERLAPPED place{};
  place.Offset = lockedOffsetLow;
  place.OffsetHigh = lockedOffsetHigh;
  const DWORD flags =
      LOCKFILE_EXCLUSIVE_LOCK | (wait ? 0 : LOCKFILE_FAIL_IMMEDIATELY);
  return LockFileEx(handle, flags, 0, 1, 0, &place) != 0;
}

// Handles of the system fit in 32 bits, by its promise to 32-bit programs.
int kept(HANDLE handle) {
  return static_cast<int>(HandleToLong(handle));
}

HANDLE handleOf(int kept) {
  return LongToHandle(kept);
}

enum class TTry { held, busy, failed };

// One try at the lock; the handle that holds it, if it is held.
TTry tryLock(const std::wstring& path, HANDLE& held) {
  held = INVALID_HANDLE_VALUE;
  if (isFolder(path)) {
    held = openFolderLock(path);
    if (held != INVALID_HANDLE_VALUE) return TTry::held;
    return GetLastError() == ERROR_SHARING_VIOLATION ? TTry::busy
                                                     : TTry::failed;
  }
  const HANDLE file = openFile(path);
  if (file == INVALID_HANDLE_VALUE) return TTry::failed;
  if (lockRange(file, false)) {
    held = file;
    return TTry::held;
  }
  const DWORD error = GetLastError();
  CloseHandle(file);
  return error == ERROR_LOCK_VIOLATION || error == ERROR_IO_PENDING
             ? TTry::busy
             : TTry::failed;
}

}  // namespace

TEntryLock TEntryLock::waitFor(const std::string& name,
                               const std::function<void()>& onWait) {
  const std::wstring path = systemPath(name);
  HANDLE handle = INVALID_HANDLE_VALUE;
  TTry result = tryLock(path, handle);
  if (result == TTry::busy) {
    if (onWait) onWait();
    // Nothing waits for a sharing handle to go: the lock is tried again.
    do {
      Sleep(waitMilliseconds);
      result = tryLock(path, handle);
    } while (result == TTry::busy);
  }
  if (result != TTry::held) return TEntryLock(-1, TState::unavailable);
  return TEntryLock(kept(handle), TState::held);
}

TEntryLock TEntryLock::tryFor(const std::string& name) {
  HANDLE handle = INVALID_HANDLE_VALUE;
  switch (tryLock(systemPath(name), handle)) {
    case TTry::held:
      return TEntryLock(kept(handle), TState::held);
    case TTry::busy:
      return TEntryLock(-1, TState::busy);
    default:
      return TEntryLock(-1, TState::unavailable);
  }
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
