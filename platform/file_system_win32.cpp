/*
 * Answers questions about names from attributes, volume paths and briefly opened handles. Identity
 * checks go through a handle, which follows links, and compare what the system reports for the
 * opened file. Mount points and containment are decided by comparing paths without regard to case.
 */
#include "platform/file_system.h"

#include <windows.h>

#include <filesystem>
#include <system_error>

#include "platform/system_win32.h"

namespace {

// Opens the entry only to ask about it; a directory opens too, and a link
// is followed.
HANDLE openToAsk(const std::string& name) {
  // Access 0 asks for no right to read or write the contents, and full sharing keeps others from
  // being shut out meanwhile. Without FILE_FLAG_BACKUP_SEMANTICS a directory would not open.
  return CreateFileW(systemPath(name).c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// The volume's serial number and the two halves of the file index together identify a file; an
// index alone may recur on another volume.
struct TFileIdentity {
  bool regular = false;
  DWORD volume = 0;
  DWORD indexHigh = 0;
  DWORD indexLow = 0;
};

bool identify(const std::string& name, TFileIdentity& identity) {
  const HANDLE handle = openToAsk(name);
  if (handle == INVALID_HANDLE_VALUE) return false;
  BY_HANDLE_FILE_INFORMATION info{};
  // Devices and pipes fail here, so they never compare as the same file.
  const bool known = GetFileType(handle) == FILE_TYPE_DISK &&
                     GetFileInformationByHandle(handle, &info) != 0;
  CloseHandle(handle);
  if (!known) return false;
  identity.regular = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
  identity.volume = info.dwVolumeSerialNumber;
  identity.indexHigh = info.nFileIndexHigh;
  identity.indexLow = info.nFileIndexLow;
  return true;
}

}  // namespace

bool pathExists(const std::string& name) {
  if (name.empty()) return false;
  // The attributes are those of a link itself, so a link that leads nowhere still exists.
  return GetFileAttributesW(systemPath(name).c_str()) !=
         INVALID_FILE_ATTRIBUTES;
}

bool pathLeadsSomewhere(const std::string& name) {
  if (name.empty()) return false;
  // Opening follows the link, so this fails when its target is missing.
  const HANDLE handle = openToAsk(name);
  if (handle == INVALID_HANDLE_VALUE) return false;
  CloseHandle(handle);
  return true;
}

bool sameRegularFile(const std::string& first, const std::string& second) {
  TFileIdentity a;
  TFileIdentity b;
  if (!identify(first, a) || !identify(second, b)) return false;
  return a.regular && a.volume == b.volume && a.indexHigh == b.indexHigh &&
         a.indexLow == b.indexLow;
}

bool isMountPoint(const std::string& folder) {
  const std::wstring path = systemPath(folder);
  const DWORD attributes = GetFileAttributesW(path.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return false;
  wchar_t volume[MAX_PATH + 1] = {};
  wchar_t full[MAX_PATH + 1] = {};
  if (GetVolumePathNameW(path.c_str(), volume, MAX_PATH) == 0 ||
      GetFullPathNameW(path.c_str(), MAX_PATH, full, nullptr) == 0)
    return false;
  std::wstring asked = full;
  if (!asked.ends_with(L'\\')) asked += L'\\';
  return CompareStringOrdinal(asked.c_str(), -1, volume, -1, TRUE) ==
         CSTR_EQUAL;
}

bool folderHolds(const std::string& folder, const std::string& name) {
  std::error_code failure;
  const std::filesystem::path outer = std::filesystem::canonical(
      std::filesystem::path(wideText(folder)), failure);
  if (failure) return false;
  const std::filesystem::path inner = std::filesystem::canonical(
      std::filesystem::path(wideText(name)), failure);
  if (failure) return false;
  auto step = inner.begin();
  // Walks both paths component by component, so C:\Data holds c:\data\x but not C:\Database. A
  // folder holds itself, since outer then ends without a mismatch.
  for (const auto& part : outer) {
    if (step == inner.end() ||
        CompareStringOrdinal(step->c_str(), -1, part.c_str(), -1, TRUE) !=
            CSTR_EQUAL)
      return false;
    ++step;
  }
  return true;
}
