/*
 * Answers questions about names from stat and lstat; only the plain existence check uses lstat,
 * which does not follow a final link. Containment compares canonical paths.
 */
#include "platform/file_system.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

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
  // Inode numbers are unique only within one file system, so the device must match too.
  return S_ISREG(a.st_mode) && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool isMountPoint(const std::string& folder) {
  struct stat self;
  struct stat parent;
  if (stat(folder.c_str(), &self) != 0 || !S_ISDIR(self.st_mode) ||
      stat((folder + "/..").c_str(), &parent) != 0)
    return false;
  // The root is its own parent, so there the inodes are equal.
  return self.st_dev != parent.st_dev || self.st_ino == parent.st_ino;
}

bool folderHolds(const std::string& folder, const std::string& name) {
  std::error_code failure;
  const std::filesystem::path outer =
      std::filesystem::canonical(folder, failure);
  if (failure) return false;
  const std::filesystem::path inner = std::filesystem::canonical(name, failure);
  if (failure) return false;
  auto step = inner.begin();
  for (const auto& part : outer) {
    // Whole components are compared: /a/b holds /a/b/c but not /a/bc, which shares only a text
    // prefix.
    if (step == inner.end() || *step != part) return false;
    ++step;
  }
  return true;
}
