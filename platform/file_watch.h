#pragma once

#include <string>

// Notices when a file is written, created or renamed into place. Editors
// save either in place or by writing a new file and renaming it over the
// old one, so it is the file's folder that is watched, for the file's name.
class TFileWatch {
 public:
  // Starts watching; throws std::runtime_error, with the system's reason,
  // when the folder cannot be watched.
  explicit TFileWatch(const std::string& path);
  ~TFileWatch();
  TFileWatch(const TFileWatch&) = delete;
  TFileWatch& operator=(const TFileWatch&) = delete;

  // A descriptor that becomes readable when something happened in the
  // folder, for waiting on it beside other input.
  int descriptor() const { return fd_; }
  // Takes what happened so far, without waiting: whether the file changed.
  bool changed();
  // Waits until the file changes.
  void wait();
  // Waits until the file has not changed for `quietMs` milliseconds (a save
  // may come in several writes), at most `limitMs` in all.
  void settle(int quietMs = 40, int limitMs = 1000);

 private:
  int fd_ = -1;
  std::string name_;  // the file's name in its folder
};
