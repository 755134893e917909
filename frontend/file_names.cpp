#include "frontend/file_names.h"

#include <cstring>

#include "translate/diagnostics.h"
#include "util/divide_path.h"

std::string withExtension(const std::string& name, std::string_view extension,
                          bool replace) {
  char drive[driveCapacity];
  char directory[pathPartCapacity];
  char baseName[pathPartCapacity];
  char oldExtension[pathPartCapacity];
  dividePath(name.c_str(), drive, directory, baseName, oldExtension);
  if (!replace && oldExtension[0] != '\0') return name;
  std::string derived = std::string(drive) + directory + baseName;
  // The parts add up to the whole name unless dividePath had to cut one to
  // its buffer. A name built from a cut part would be some other file, so
  // it is refused here rather than shortened without notice.
  if (derived.size() + std::strlen(oldExtension) != name.size())
    reportError("File name too long: " + name);
  return derived.append(extension);
}
