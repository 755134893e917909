/*
 * Converts between the UTF-8 names and errno values the callers use and the wide characters and
 * error codes of Windows. systemPath() builds on wideText() and, for long names, on fullPath(),
 * while setErrnoFromSystem() reads the thread's last error, so it has to run before another system
 * call replaces that.
 */
#include "platform/system_win32.h"

#include <windows.h>

#include <cerrno>
#include <random>

namespace {

// Plain names reach at most this many characters; creating a directory
// leaves room for a file name of 8.3 characters below it.
constexpr std::size_t plainPathLimit = MAX_PATH - 12;

std::wstring fullPath(const std::wstring& name) {
  // Asked with no buffer, the call counts the terminating null; once it has filled one, it does
  // not: "C:\a" gives 5, then 4.
  const DWORD size = GetFullPathNameW(name.c_str(), 0, nullptr, nullptr);
  if (size == 0) return name;
  std::wstring full(size, L'\0');
  const DWORD used = GetFullPathNameW(name.c_str(), size, full.data(), nullptr);
  // A result that no longer fits can come of a current folder changed between the calls.
  if (used == 0 || used >= size) return name;
  full.resize(used);
  return full;
}

}  // namespace

std::wstring wideText(const std::string& text) {
  // The conversion fails for a length of zero, so empty text is answered here.
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int count =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
  // The first call only counts; with the length given, no terminating null is added.
  std::wstring wide(static_cast<std::size_t>(count), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), count);
  return wide;
}

std::string utf8Text(const std::wstring& text) {
  if (text.empty()) return {};
  const int size = static_cast<int>(text.size());
  const int count = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr,
                                        0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(count), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), count,
                      nullptr, nullptr);
  return narrow;
}

std::wstring systemPath(const std::string& name) {
  std::wstring wide = wideText(name);
  // With MAX_PATH at 260 the limit is 248: 247 characters stay plain, 248 do not.
  if (wide.size() < plainPathLimit || wide.starts_with(L"\\\\?\\")) return wide;
  // The extended form takes the name as it is: no "." or "..", no "/".
  const std::wstring full = fullPath(wide);
  // A share trades its two leading backslashes for the prefix: \\server\share becomes
  // \\?\UNC\server\share.
  if (full.starts_with(L"\\\\")) return L"\\\\?\\UNC\\" + full.substr(2);
  return L"\\\\?\\" + full;
}

std::string randomTail() {
  static const char letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  thread_local std::mt19937 random{std::random_device{}()};
  // Both bounds are included: 62 characters and a null make a size of 63, so the last index is 61.
  std::uniform_int_distribution<std::size_t> pick(0, sizeof letters - 2);
  std::string tail;
  for (int i = 0; i < 6; ++i) tail += letters[pick(random)];
  return tail;
}

void setErrnoFromSystem() {
  switch (GetLastError()) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_DRIVE:
    case ERROR_BAD_NETPATH:
    case ERROR_BAD_PATHNAME:
    case ERROR_INVALID_NAME:
    case ERROR_DIRECTORY:
      errno = ENOENT;
      break;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS:
      errno = EEXIST;
      break;
    case ERROR_DIR_NOT_EMPTY:
      errno = ENOTEMPTY;
      break;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
      errno = ENOSPC;
      break;
    case ERROR_TOO_MANY_OPEN_FILES:
      errno = EMFILE;
      break;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY:
      errno = ENOMEM;
      break;
    case ERROR_FILENAME_EXCED_RANGE:
      errno = ENAMETOOLONG;
      break;
    case ERROR_BROKEN_PIPE:
    case ERROR_NO_DATA:
      errno = EPIPE;
      break;
    case ERROR_INVALID_HANDLE:
      errno = EBADF;
      break;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
    case ERROR_WRITE_PROTECT:
    case ERROR_CURRENT_DIRECTORY:
      errno = EACCES;
      break;
    // Any code without a match above counts as an input or output error.
    default:
      errno = EIO;
      break;
  }
}
