/*
 * Does the same directory work through the Windows API, turning each name into a wide path before
 * the system sees it. The two kind lookups differ in method: entryKind reads the attributes of the
 * name itself, while followedEntryKind opens the name and asks the handle what it reached.
 * directoryIsEmpty and removeTree build on entryKind.
 */
#include "platform/directory.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/system_win32.h"

TEntryKind entryKind(const std::string& name) {
  if (name.empty()) return TEntryKind::missing;
  const DWORD attributes = GetFileAttributesW(systemPath(name).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) return TEntryKind::missing;
  // Tested first, because a link to a directory carries the directory attribute too; any other
  // reparse point, such as a junction, also counts as a link.
  if ((attributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return TEntryKind::symbolicLink;
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
    return TEntryKind::directory;
  if ((attributes & FILE_ATTRIBUTE_DEVICE) != 0) return TEntryKind::other;
  return TEntryKind::regularFile;
}

TEntryKind followedEntryKind(const std::string& name) {
  if (name.empty()) return TEntryKind::missing;
  // Access 0 is enough to query attributes, and FILE_FLAG_BACKUP_SEMANTICS is required to open a
  // directory.
  const HANDLE handle =
      CreateFileW(systemPath(name).c_str(), 0,
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return TEntryKind::missing;
  BY_HANDLE_FILE_INFORMATION info{};
  const bool disk = GetFileType(handle) == FILE_TYPE_DISK &&
                    GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!disk) return TEntryKind::other;
  return (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0
             ? TEntryKind::directory
             : TEntryKind::regularFile;
}

bool directoryIsEmpty(const std::string& name) {
  // A link to a directory is symbolicLink here, so it gives false even when its target is empty.
  if (entryKind(name) != TEntryKind::directory) return false;
  WIN32_FIND_DATAW entry{};
  const HANDLE search =
      FindFirstFileW(systemPath(name + "\\*").c_str(), &entry);
  if (search == INVALID_HANDLE_VALUE) return false;
  bool empty = true;
  // FindFirstFileW has already filled in one entry, so the test comes before FindNextFileW.
  do {
    const std::wstring entryName = entry.cFileName;
    if (entryName != L"." && entryName != L"..") {
      empty = false;
      break;
    }
  } while (FindNextFileW(search, &entry) != 0);
  FindClose(search);
  return empty;
}

std::string makeUniqueDirectory(const std::string& prefix) {
  constexpr int tries = 100;
  for (int attempt = 0; attempt < tries; ++attempt) {
    const std::string name = prefix + randomTail();
    // A new directory takes the permissions of the one it is made in.
    if (CreateDirectoryW(systemPath(name).c_str(), nullptr) != 0) return name;
    // Only a name already taken is worth another random tail; any other error ends the tries.
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  setErrnoFromSystem();
  return {};
}

bool renameEntry(const std::string& from, const std::string& to) {
  // The flag replaces an existing file but not a directory, and without MOVEFILE_COPY_ALLOWED a
  // directory cannot move to another volume.
  if (MoveFileExW(systemPath(from).c_str(), systemPath(to).c_str(),
                  MOVEFILE_REPLACE_EXISTING) != 0)
    return true;
  setErrnoFromSystem();
  return false;
}

bool removeTree(const std::string& name) {
  std::error_code error;
  std::filesystem::remove_all(std::filesystem::path(wideText(name)), error);
  return !error && entryKind(name) == TEntryKind::missing;
}
