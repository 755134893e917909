/*
 * Swaps two names in one atomic kernel step, falling back to three renames through a reserved
 * third name when that step is not supported. The cleanup steps keep errno from the rename that
 * failed.
 */
#include "platform/exchange_entries.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

// A new empty entry of the kind of `like` (a folder or a file) that a
// rename of `like` may replace; empty when none could be made.
std::string reserveAside(const std::string& like) {
  struct stat status {};
  if (lstat(like.c_str(), &status) != 0) return {};
  std::string name = like + ".old-XXXXXX";
  // rename replaces a folder only by a folder, and a non-folder only by a non-folder, so the
  // placeholder must match. lstat makes a symbolic link count as a file.
  if (S_ISDIR(status.st_mode)) {
    if (mkdtemp(name.data()) == nullptr) return {};
    return name;
  }
  const int fd = mkstemp(name.data());
  if (fd < 0) return {};
  close(fd);
  return name;
}

void removeReserved(const std::string& name) {
  if (rmdir(name.c_str()) != 0) unlink(name.c_str());
}

}  // namespace

bool exchangeEntries(const std::string& first, const std::string& second) {
  if (renameat2(AT_FDCWD, first.c_str(), AT_FDCWD, second.c_str(),
                RENAME_EXCHANGE) == 0)
    return true;
  // These two mean the exchange itself is unsupported; other errors are final.
  if (errno != EINVAL && errno != ENOSYS) return false;
  return exchangeEntriesByRenames(first, second);
}

bool exchangeEntriesByRenames(const std::string& first,
                              const std::string& second) {
  const std::string aside = reserveAside(second);
  if (aside.empty()) return false;
  if (rename(second.c_str(), aside.c_str()) != 0) {
    const int error = errno;
    removeReserved(aside);
    errno = error;
    return false;
  }
  if (rename(first.c_str(), second.c_str()) != 0) {
    const int error = errno;
    // The second name is still free here, so its entry can go back.
    rename(aside.c_str(), second.c_str());
    errno = error;
    return false;
  }
  return rename(aside.c_str(), first.c_str()) == 0;
}
