#include "platform/exchange_entries.h"

#include <windows.h>

#include "platform/system_win32.h"

// The system has no exchange of two names, so both ways take the renames.

namespace {

bool move(const std::string& from, const std::string& to) {
  if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(), 0) != 0)
    return true;
  setErrnoFromSystem();
  return false;
}

// Renames `name` to a new name beside it: the name followed by ".old-" and
// six random characters. Gives that name, or an empty one.
std::string moveAside(const std::string& name) {
  constexpr int tries = 100;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const std::string aside = name + ".old-" + randomTail();
    if (move(name, aside)) return aside;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  return {};
}

}  // namespace

bool exchangeEntries(const std::string& first, const std::string& second) {
  return exchangeEntriesByRenames(first, second);
}

bool exchangeEntriesByRenames(const std::string& first,
                              const std::string& second) {
  const std::string aside = moveAside(second);
  if (aside.empty()) return false;
  if (!move(first, second)) {
    const int error = errno;
    move(aside, second);
    errno = error;
    return false;
  }
  return move(aside, first);
}
