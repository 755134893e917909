/*
 * Makes a file or folder beside a target under a random name, tries to lock it, and lets the
 * caller rename it over the target, exchange the two or remove it. A set cleanup_ marks the entry
 * as still owned: the constructor sets it, renameOver and remove reset it, and the destructor
 * removes what path_ names while it is set. removeStale offers leftovers that it can lock to a
 * callback; like the constructor, it takes the folder's lock before any sibling's.
 */
#include "platform/temporary_sibling.h"

#include <dirent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/directory.h"
#include "platform/exchange_entries.h"

namespace {

std::string folderOf(const std::string& target) {
  const std::string parent =
      std::filesystem::path(target).parent_path().string();
  return parent.empty() ? "." : parent;
}

// umask tells the old mask only when it sets a new one, so the old one is put back. With a mask of
// 022, 0666 becomes 0644.
mode_t everyonesLessUmask(mode_t everyone) {
  const mode_t mask = umask(0);
  umask(mask);
  return everyone & ~mask;
}

// A new entry named by the template, with the permissions of any new one;
// empty with errno set when none could be made.
std::string makeEntry(std::string name, TSiblingKind kind) {
  if (kind == TSiblingKind::folder) {
    if (mkdtemp(name.data()) == nullptr) return {};
    if (chmod(name.c_str(), everyonesLessUmask(0777)) == 0) return name;
    // rmdir can change errno, from which the constructor makes its message.
    const int error = errno;
    rmdir(name.c_str());
    errno = error;
    return {};
  }
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  if (fchmod(fd, everyonesLessUmask(0666)) == 0 && close(fd) == 0) return name;
  const int error = errno;
  unlink(name.c_str());
  errno = error;
  return {};
}

bool isRandomTail(std::string_view tail) {
  if (tail.size() != 6) return false;
  for (const char c : tail)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
          (c >= '0' && c <= '9')))
      return false;
  return true;
}

bool isKind(const std::string& name, TSiblingKind kind) {
  const TEntryKind found = entryKind(name);
  return kind == TSiblingKind::folder ? found == TEntryKind::directory
                                      : found == TEntryKind::regularFile;
}

}  // namespace

TTemporarySibling::TTemporarySibling(const std::string& target,
                                     std::string_view infix,
                                     TSiblingKind kind) {
  // removeStale waits for the same lock, so it cannot come upon the new entry before that is
  // locked and take it for a stale one.
  const TEntryLock folderLock = TEntryLock::waitFor(folderOf(target));
  const TSignalCleanupHold hold;
  path_ = makeEntry(target + std::string(infix) + "XXXXXX", kind);
  if (path_.empty()) throw std::runtime_error(std::strerror(errno));
  cleanup_ = std::make_unique<TSignalCleanup>(path_);
  lock_ = TEntryLock::tryFor(path_);
}

TTemporarySibling::~TTemporarySibling() {
  if (cleanup_) remove();
}

bool TTemporarySibling::renameOver(const std::string& target) {
  const TSignalCleanupHold hold;
  if (rename(path_.c_str(), target.c_str()) != 0) return false;
  cleanup_.reset();
  return true;
}

bool TTemporarySibling::exchangeWith(const std::string& target) {
  // cleanup_ stays set, so what the target held is removed with this object.
  const TSignalCleanupHold hold;
  if (!exchangeEntries(path_, target)) return false;
  // The lock went with the entry; what the name now holds is unlocked.
  lock_ = TEntryLock::tryFor(path_);
  return true;
}

bool TTemporarySibling::remove() {
  const TSignalCleanupHold hold;
  const bool removed = removeTree(path_);
  // Dropped even when the removal failed: the destructor does not try again.
  cleanup_.reset();
  return removed;
}

std::vector<std::string> TTemporarySibling::removeStale(
    const std::string& target, std::string_view infix, TSiblingKind kind,
    const std::function<bool(const std::string& name)>& removeIfOurs) {
  std::vector<std::string> removed;
  const std::string folder = folderOf(target);
  // Stays empty for a bare name, so "out.txt" gives "out.txt.partial-abc123" without "./" before
  // it.
  const std::filesystem::path parent =
      std::filesystem::path(target).parent_path();
  const std::string prefix =
      std::filesystem::path(target).filename().string() + std::string(infix);
  const TEntryLock folderLock = TEntryLock::waitFor(folder);
  DIR* dir = opendir(folder.c_str());
  if (dir == nullptr) return removed;
  // The names are gathered first, so that the callback removes entries only after the directory is
  // closed.
  std::vector<std::string> candidates;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view name = entry->d_name;
    if (name.starts_with(prefix) && isRandomTail(name.substr(prefix.size())))
      candidates.push_back((parent / name).string());
  }
  closedir(dir);
  for (const std::string& name : candidates) {
    if (!isKind(name, kind)) continue;
    const TEntryLock lock = TEntryLock::tryFor(name);
    if (lock.state() == TEntryLock::TState::held && removeIfOurs(name))
      removed.push_back(name);
  }
  return removed;
}
