#include "platform/file_system.h"

#include <sys/stat.h>

bool pathExists(const std::string& name) {
  struct stat status;
  return lstat(name.c_str(), &status) == 0;
}
