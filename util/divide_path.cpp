#include "util/divide_path.h"

#include <algorithm>
#include <cstring>

#include "util/copy_limited.h"

namespace {

bool isSeparator(char c) {
  return c == '/' || c == '\\';
}

void copyPart(char* destination, const char* source, std::size_t capacity) {
  if (destination != nullptr) copyLimited(destination, source, capacity);
}

// Returns the text after the drive, writing the drive if one is there.
const char* takeDrive(const char* path, char* drive) {
  if (path[0] != '\0' && path[0] != ':' && path[1] == ':') {
    copyPart(drive, path, driveCapacity);
    return path + 2;
  }
  copyPart(drive, "", driveCapacity);
  return path;
}

// Returns the base name, writing the directory in front of it.
const char* takeDirectory(const char* rest, char* directory) {
  const char* lastSeparator = nullptr;
  for (const char* p = rest; *p != '\0'; ++p)
    if (isSeparator(*p)) lastSeparator = p;
  if (lastSeparator == nullptr) {
    copyPart(directory, "", pathPartCapacity);
    return rest;
  }
  const std::size_t index = static_cast<std::size_t>(lastSeparator - rest);
  copyPart(directory, rest, std::min(index + 2, pathPartCapacity));
  return lastSeparator + 1;
}

// The index in the base name where the extension starts: the last dot, unless
// there is none or it opens the base name (".hlp" is a name, not an
// extension); then the end.
std::size_t extensionStart(const char* base) {
  const std::size_t length = std::strlen(base);
  const char* lastDot = std::strrchr(base, '.');
  if (lastDot == nullptr || lastDot == base) return length;
  return static_cast<std::size_t>(lastDot - base);
}

}  // namespace

void dividePath(const char* path, char* drive, char* directory, char* name,
                char* extension) {
  const char* rest = takeDrive(path, drive);
  const char* base = takeDirectory(rest, directory);
  const std::size_t split = extensionStart(base);
  copyPart(name, base, std::min(split + 1, pathPartCapacity));
  copyPart(extension, base + split, pathPartCapacity);
}
