#pragma once

#include <functional>
#include <string>

// An exclusive lock on a file or folder, taken through the entry's own
// handle, so that no lock file is left behind, and held while the object
// lives. The lock is advisory: it keeps out only those who ask for it.
// Where the file system cannot lock (some network file systems) nothing is
// held, and the caller goes on as it would without the lock.
class TEntryLock {
 public:
  enum class TState {
    held,         // this object holds the lock
    busy,         // another holder has it (only when not waiting)
    unavailable,  // the entry cannot be opened, or the system cannot lock it
  };

  // Locks the entry; when another holds it, calls onWait once (when given)
  // and waits until it is free.
  static TEntryLock waitFor(const std::string& name,
                            const std::function<void()>& onWait = {});
  // Locks the entry only when nobody holds it now.
  static TEntryLock tryFor(const std::string& name);

  // Holds nothing.
  TEntryLock() = default;
  TEntryLock(TEntryLock&& other) noexcept;
  TEntryLock& operator=(TEntryLock&& other) noexcept;
  ~TEntryLock();
  TEntryLock(const TEntryLock&) = delete;
  TEntryLock& operator=(const TEntryLock&) = delete;

  TState state() const { return state_; }

 private:
  TEntryLock(int handle, TState state) : handle_(handle), state_(state) {}

  int handle_ = -1;
  TState state_ = TState::unavailable;
};
