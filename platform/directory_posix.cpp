/*
 * Answers questions about directory entries and changes them through POSIX calls, keeping no state
 * between calls. Both kind lookups share kindOf and differ only in whether lstat or stat filled
 * the status. removeTree ends with entryKind, so even a dangling link left under the name counts
 * as something there.
 */
#include "platform/directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

namespace {

// The link case can match only a status from lstat, since stat describes the target.
TEntryKind kindOf(const struct stat& status) {
  if (S_ISDIR(status.st_mode)) return TEntryKind::directory;
  if (S_ISREG(status.st_mode)) return TEntryKind::regularFile;
  if (S_ISLNK(status.st_mode)) return TEntryKind::symbolicLink;
  return TEntryKind::other;
}

}  // namespace

TEntryKind entryKind(const std::string& name) {
  struct stat status;
  if (lstat(name.c_str(), &status) != 0) return TEntryKind::missing;
  return kindOf(status);
}

TEntryKind followedEntryKind(const std::string& name) {
  struct stat status;
  if (stat(name.c_str(), &status) != 0) return TEntryKind::missing;
  return kindOf(status);
}

bool directoryIsEmpty(const std::string& name) {
  DIR* dir = opendir(name.c_str());
  if (dir == nullptr) return false;
  bool empty = true;
  while (const dirent* entry = readdir(dir)) {
    const std::string_view entryName = entry->d_name;
    if (entryName != "." && entryName != "..") {
      empty = false;
      break;
    }
  }
  closedir(dir);
  return empty;
}

std::string makeUniqueDirectory(const std::string& prefix) {
  // mkdtemp overwrites the six X's in place, so the name is a local copy.
  std::string name = prefix + "XXXXXX";
  if (mkdtemp(name.data()) == nullptr) return {};
  // mkdtemp keeps the directory private; a folder meant for readers gets
  // the permissions any new directory would.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, so it goes back at once; a mask of 022 gives 0755.
  umask(mask);
  if (chmod(name.c_str(), 0777 & ~mask) != 0) {
    rmdir(name.c_str());
    return {};
  }
  return name;
}

bool renameEntry(const std::string& from, const std::string& to) {
  return std::rename(from.c_str(), to.c_str()) == 0;
}

bool removeTree(const std::string& name) {
  std::error_code error;
  std::filesystem::remove_all(name, error);
  // A name that was already missing is no error to remove_all and gives true.
  return !error && entryKind(name) == TEntryKind::missing;
}
