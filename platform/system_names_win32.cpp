#include "platform/system_names.h"

#include <filesystem>

#include "platform/system_win32.h"

std::string withSystemExtension(const std::string& name,
                                const std::string& extension) {
  // A path made of narrow characters would read them in the ANSI code page.
  std::filesystem::path path(wideText(name));
  return utf8Text(path.replace_extension(wideText(extension)).wstring());
}
