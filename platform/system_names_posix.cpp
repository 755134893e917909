/*
 * Leaves the rules to std::filesystem: "a/b.txt" with ".o" gives "a/b.o".
 */
#include "platform/system_names.h"

#include <filesystem>

std::string withSystemExtension(const std::string& name,
                                const std::string& extension) {
  return std::filesystem::path(name).replace_extension(extension).string();
}
