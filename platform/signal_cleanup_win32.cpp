#include "platform/signal_cleanup.h"

#include <windows.h>

#include <map>
#include <mutex>

#include "platform/directory.h"

// Ctrl+C, Ctrl+Break and the closing of the console reach a console
// program as control events, on a thread the system starts for them.

namespace {

// Created once and never destroyed: the handler's thread may still use it
// while the process exits.
struct TRegistry {
  std::recursive_mutex lock;
  std::map<long, std::string> entries;
  long nextId = 0;
  bool started = false;
};

TRegistry& registry() {
  static TRegistry* const shared = new TRegistry;
  return *shared;
}

BOOL WINAPI cleanUpOnEvent(DWORD) {
  TRegistry& shared = registry();
  // Never unlocked: the process ends with the lock held, so nothing
  // registered changes after the removal.
  shared.lock.lock();
  for (const auto& entry : shared.entries) removeTree(entry.second);
  // Not handled here: the next handler, in the end the system's, ends the
  // process as the event says. An event the process ignores never comes.
  return FALSE;
}

// Called with the lock held.
void start(TRegistry& shared) {
  if (shared.started) return;
  SetConsoleCtrlHandler(cleanUpOnEvent, TRUE);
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
