#pragma once

#include <string>

// Entries removed when an interrupt, a termination request or a hang-up
// ends the process, so that work half done is not left behind; the signal
// then ends the process as it would have. A signal the process ignores
// (nohup) stays ignored. The removal runs on a thread of its own, so that
// it may use the ordinary file calls; it waits while a TSignalCleanupHold
// lives.
class TSignalCleanup {
 public:
  // Removes the entry (a file, or a folder with everything below it) should
  // such a signal arrive while this object lives.
  explicit TSignalCleanup(const std::string& name);
  // The entry is no longer removed.
  ~TSignalCleanup();
  TSignalCleanup(const TSignalCleanup&) = delete;
  TSignalCleanup& operator=(const TSignalCleanup&) = delete;

 private:
  long id_;
};

// Keeps the clean-up from running while it lives, so that renames and the
// entries registered change together: a signal that arrives meanwhile is
// acted on once the hold ends, so an entry made and then registered under
// one hold is never left behind. Whatever makes entries inside a registered
// folder holds the clean-up off meanwhile, so that the removal does not
// race it. Holds nest.
class TSignalCleanupHold {
 public:
  TSignalCleanupHold();
  ~TSignalCleanupHold();
  TSignalCleanupHold(const TSignalCleanupHold&) = delete;
  TSignalCleanupHold& operator=(const TSignalCleanupHold&) = delete;
};
