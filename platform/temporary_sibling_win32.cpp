#include "platform/temporary_sibling.h"

#include <windows.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "platform/directory.h"
#include "platform/exchange_entries.h"
#include "platform/system_win32.h"

// New files and folders take the permissions the folder that holds them
// gives to new entries, which is what a new entry gets here.

namespace {

std::filesystem::path pathOf(const std::string& name) {
  return std::filesystem::path(wideText(name));
}

std::string folderOf(const std::string& target) {
  const std::string parent = utf8Text(pathOf(target).parent_path().wstring());
  return parent.empty() ? "." : parent;
}

bool makeEntry(const std::string& name, TSiblingKind kind) {
  const std::wstring path = systemPath(name);
  if (kind == TSiblingKind::folder)
    return CreateDirectoryW(path.c_str(), nullptr) != 0;
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr,
                                  CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
  return file != INVALID_HANDLE_VALUE && CloseHandle(file) != 0;
}

// A new entry named by the prefix and six random characters; empty with
// errno set when none could be made.
std::string makeUniqueEntry(const std::string& prefix, TSiblingKind kind) {
  constexpr int tries = 100;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const std::string name = prefix + randomTail();
    if (makeEntry(name, kind)) return name;
    const DWORD error = GetLastError();
    if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) break;
  }
  setErrnoFromSystem();
  return {};
}

bool isRandomTail(std::wstring_view tail) {
  if (tail.size() != 6) return false;
  for (const wchar_t c : tail)
    if (!((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z') ||
          (c >= L'0' && c <= L'9')))
      return false;
  return true;
}

bool isKind(const std::string& name, TSiblingKind kind) {
  const TEntryKind found = entryKind(name);
  return kind == TSiblingKind::folder ? found == TEntryKind::directory
                                      : found == TEntryKind::regularFile;
}

// The names in the folder that begin with the prefix and end in six
// random characters, with the folder before them as the target has it.
std::vector<std::string> siblingsNamed(const std::string& target,
                                       const std::wstring& prefix) {
  std::vector<std::string> found;
  const std::filesystem::path parent = pathOf(target).parent_path();
  WIN32_FIND_DATAW entry{};
  const HANDLE search = FindFirstFileW(
      systemPath(folderOf(target) + "\\" + utf8Text(prefix) + "*").c_str(),
      &entry);
  if (search == INVALID_HANDLE_VALUE) return found;
  do {
    const std::wstring_view name = entry.cFileName;
    if (name.starts_with(prefix) && isRandomTail(name.substr(prefix.size())))
      found.push_back(utf8Text((parent / entry.cFileName).wstring()));
  } while (FindNextFileW(search, &entry) != 0);
  FindClose(search);
  return found;
}

}  // namespace

TTemporarySibling::TTemporarySibling(const std::string& target,
                                     std::string_view infix,
                                     TSiblingKind kind) {
  const TEntryLock folderLock = TEntryLock::waitFor(folderOf(target));
  const TSignalCleanupHold hold;
  path_ = makeUniqueEntry(target + std::string(infix), kind);
  if (path_.empty()) throw std::runtime_error(std::strerror(errno));
  cleanup_ = std::make_unique<TSignalCleanup>(path_);
  lock_ = TEntryLock::tryFor(path_);
}

TTemporarySibling::~TTemporarySibling() {
  if (cleanup_) remove();
}

bool TTemporarySibling::renameOver(const std::string& target) {
  const TSignalCleanupHold hold;
  // The lock's handle lets the entry be renamed, not replaced by the
  // rename of a folder; it goes, and comes back should the rename fail.
  lock_ = TEntryLock();
  if (!renameEntry(path_, target)) {
    lock_ = TEntryLock::tryFor(path_);
    return false;
  }
  cleanup_.reset();
  return true;
}

bool TTemporarySibling::exchangeWith(const std::string& target) {
  const TSignalCleanupHold hold;
  lock_ = TEntryLock();
  const bool exchanged = exchangeEntries(path_, target);
  // What the name holds now is unlocked either way until locked again.
  lock_ = TEntryLock::tryFor(path_);
  return exchanged;
}

bool TTemporarySibling::remove() {
  const TSignalCleanupHold hold;
  // A folder whose handle is open cannot go.
  lock_ = TEntryLock();
  const bool removed = removeTree(path_);
  cleanup_.reset();
  return removed;
}

std::vector<std::string> TTemporarySibling::removeStale(
    const std::string& target, std::string_view infix, TSiblingKind kind,
    const std::function<bool(const std::string& name)>& removeIfOurs) {
  std::vector<std::string> removed;
  const std::wstring prefix =
      pathOf(target).filename().wstring() + wideText(std::string(infix));
  const TEntryLock folderLock = TEntryLock::waitFor(folderOf(target));
  for (const std::string& name : siblingsNamed(target, prefix)) {
    if (!isKind(name, kind)) continue;
    TEntryLock lock = TEntryLock::tryFor(name);
    if (lock.state() != TEntryLock::TState::held) continue;
    // The handle would keep a folder from being removed.
    lock = TEntryLock();
    if (removeIfOurs(name)) removed.push_back(name);
  }
  return removed;
}
