/*
 * Answers questions about names with lstat, which looks at a link itself, and stat, which follows
 * links; a call that fails for whatever reason gives false.
 */
#include "platform/file_system.h"

#include <sys/stat.h>

bool pathExists(const std::string& name) {
  struct stat status;
  return lstat(name.c_str(), &status) == 0;
}

bool pathLeadsSomewhere(const std::string& name) {
  struct stat status;
  return stat(name.c_str(), &status) == 0;
}

bool sameRegularFile(const std::string& first, const std::string& second) {
  struct stat a;
  struct stat b;
  if (stat(first.c_str(), &a) != 0 || stat(second.c_str(), &b) != 0)
    return false;
  // An inode number is unique only within its device, so both must match.
  return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}
