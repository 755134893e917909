#include "platform/file_handle.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <mutex>
#include <utility>

#include "platform/system_win32.h"

// A handle is a slot of a table that leads to the system's handle and the
// position of the next read or write; duplicates lead to the same. Every
// read and write on a file names its offset, so that the system's own file
// pointer, which a positioned write moves too, never counts: another
// thread's write at an offset leaves the owner's position where it was.

namespace {

struct TOpenFile {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool seekable = false;  // a file on disk, or a device that takes offsets
  std::int64_t position = 0;
  TFileAccess access;

  ~TOpenFile() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

// The table never moves, so that a thread may use its slot while another
// opens or closes a file.
constexpr int maxOpenFiles = 512;
std::shared_ptr<TOpenFile> openFiles[maxOpenFiles];
std::mutex tableLock;

// Reads and writes go in pieces the system's counts can hold.
constexpr std::size_t largestPiece = std::size_t{1} << 30;

TOpenFile* openFile(TFileHandle handle) {
  if (handle < 0 || handle >= maxOpenFiles) return nullptr;
  return openFiles[handle].get();
}

TFileHandle keep(std::shared_ptr<TOpenFile> file) {
  const std::lock_guard<std::mutex> guard(tableLock);
  for (int slot = 0; slot < maxOpenFiles; ++slot) {
    if (openFiles[slot]) continue;
    openFiles[slot] = std::move(file);
    return slot;
  }
  errno = EMFILE;
  return invalidFileHandle;
}

// The slot's file, which closes once no slot leads to it.
std::shared_ptr<TOpenFile> release(TFileHandle handle) {
  const std::lock_guard<std::mutex> guard(tableLock);
  return std::exchange(openFiles[handle], nullptr);
}

DWORD desiredAccess(const TFileOpenRequest& request) {
  DWORD access = 0;
  if (request.read || !request.write) access |= GENERIC_READ;
  // An appending handle can only add to the end, whatever the offset.
  if (request.write)
    access |= request.append ? FILE_APPEND_DATA | SYNCHRONIZE : GENERIC_WRITE;
  return access;
}

DWORD disposition(const TFileOpenRequest& request) {
  if (request.create && request.exclusive) return CREATE_NEW;
  if (request.create) return request.truncate ? CREATE_ALWAYS : OPEN_ALWAYS;
  return request.truncate ? TRUNCATE_EXISTING : OPEN_EXISTING;
}

bool isDirectory(const std::wstring& path) {
  const DWORD attributes = GetFileAttributesW(path.c_str());
  return attributes != INVALID_FILE_ATTRIBUTES &&
         (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Consoles and pipes take no offsets; the null device does, as elsewhere.
bool takesOffsets(HANDLE handle, DWORD type) {
  DWORD mode = 0;
  if (type == FILE_TYPE_DISK) return true;
  return type == FILE_TYPE_CHAR && GetConsoleMode(handle, &mode) == 0;
}

OVERLAPPED at(std::int64_t offset) {
  OVERLAPPED place{};
  place.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset));
  place.OffsetHigh =
      static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
  return place;
}

DWORD pieceOf(std::size_t n) {
  return static_cast<DWORD>(n < largestPiece ? n : largestPiece);
}

// Writes all n bytes, at the offset where one is given.
bool writeAll(HANDLE handle, const void* data, std::size_t n,
              std::int64_t* offset) {
  const char* next = static_cast<const char*>(data);
  while (n > 0) {
    DWORD put = 0;
    OVERLAPPED place = offset != nullptr ? at(*offset) : OVERLAPPED{};
    if (WriteFile(handle, next, pieceOf(n), &put,
                  offset != nullptr ? &place : nullptr) == 0 ||
        put == 0) {
      setErrnoFromSystem();
      return false;
    }
    next += put;
    n -= put;
    if (offset != nullptr) *offset += put;
  }
  return true;
}

std::int64_t lengthOf(const TOpenFile& file) {
  if (GetFileType(file.handle) != FILE_TYPE_DISK) return 0;
  LARGE_INTEGER size{};
  if (GetFileSizeEx(file.handle, &size) == 0) {
    setErrnoFromSystem();
    return -1;
  }
  return size.QuadPart;
}

}  // namespace

TFileHandle fileHandleOpen(const char* path, const TFileOpenRequest& request) {
  const std::wstring name = systemPath(path);
  const DWORD attributes = request.create && request.readOnlyFile
                               ? FILE_ATTRIBUTE_READONLY
                               : FILE_ATTRIBUTE_NORMAL;
  // Others may read, write, rename and remove the file meanwhile, as on
  // systems without sharing modes.
  const HANDLE handle =
      CreateFileW(name.c_str(), desiredAccess(request),
                  FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, disposition(request), attributes, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    // A directory is refused with the reason other systems give.
    const bool directory =
        GetLastError() == ERROR_ACCESS_DENIED && isDirectory(name);
    setErrnoFromSystem();
    if (directory) errno = EISDIR;
    return invalidFileHandle;
  }
  const DWORD type = GetFileType(handle);
  if (request.regularOnly && type != FILE_TYPE_DISK) {
    CloseHandle(handle);
    errno = EINVAL;
    return invalidFileHandle;
  }
  auto file = std::make_shared<TOpenFile>();
  file->handle = handle;
  file->seekable = takesOffsets(handle, type);
  file->access.valid = true;
  file->access.read = request.read || !request.write;
  file->access.write = request.write;
  file->access.append = request.write && request.append;
  return keep(std::move(file));
}

TFileHandle fileHandleInMemory() {
  // A temporary file stays in the system's cache as far as memory allows.
  wchar_t folder[MAX_PATH + 1] = {};
  wchar_t name[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH, folder) == 0 ||
      GetTempFileNameW(folder, L"kor", 0, name) == 0) {
    setErrnoFromSystem();
    return invalidFileHandle;
  }
  const HANDLE handle = CreateFileW(
      name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
      nullptr, CREATE_ALWAYS,
      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    setErrnoFromSystem();
    DeleteFileW(name);
    return invalidFileHandle;
  }
  auto file = std::make_shared<TOpenFile>();
  file->handle = handle;
  file->seekable = true;
  file->access.valid = true;
  file->access.read = true;
  file->access.write = true;
  return keep(std::move(file));
}

TFileHandle fileHandleDuplicate(TFileHandle handle) {
  const std::lock_guard<std::mutex> guard(tableLock);
  if (handle < 0 || handle >= maxOpenFiles || !openFiles[handle]) {
    errno = EBADF;
    return invalidFileHandle;
  }
  for (int slot = 0; slot < maxOpenFiles; ++slot) {
    if (openFiles[slot]) continue;
    openFiles[slot] = openFiles[handle];
    return slot;
  }
  errno = EMFILE;
  return invalidFileHandle;
}

std::int64_t fileHandleRead(TFileHandle handle, void* data, std::size_t n) {
  TOpenFile* file = openFile(handle);
  if (file == nullptr) {
    errno = EBADF;
    return -1;
  }
  DWORD got = 0;
  OVERLAPPED place = at(file->position);
  if (ReadFile(file->handle, data, pieceOf(n), &got,
               file->seekable ? &place : nullptr) == 0) {
    const DWORD error = GetLastError();
    // The end of a file, or of a pipe whose writer has gone.
    if (error == ERROR_HANDLE_EOF || error == ERROR_BROKEN_PIPE) return 0;
    setErrnoFromSystem();
    return -1;
  }
  if (file->seekable) file->position += got;
  return got;
}

bool fileHandleWrite(TFileHandle handle, const void* data, std::size_t n) {
  TOpenFile* file = openFile(handle);
  if (file == nullptr) {
    errno = EBADF;
    return false;
  }
  if (!file->seekable || file->access.append) {
    if (!writeAll(file->handle, data, n, nullptr)) return false;
    if (file->access.append) file->position = lengthOf(*file);
    return true;
  }
  return writeAll(file->handle, data, n, &file->position);
}

bool fileHandleWriteAt(TFileHandle handle, const void* data, std::size_t n,
                       std::int64_t offset) {
  TOpenFile* file = openFile(handle);
  if (file == nullptr || !file->seekable) {
    errno = file == nullptr ? EBADF : ESPIPE;
    return false;
  }
  // An offset of all ones would mean the end of the file to the system.
  if (offset < 0) {
    errno = EINVAL;
    return false;
  }
  return writeAll(file->handle, data, n, &offset);
}

std::int64_t fileHandleSeek(TFileHandle handle, std::int64_t offset,
                            TFileOrigin origin) {
  TOpenFile* file = openFile(handle);
  if (file == nullptr || !file->seekable) {
    errno = file == nullptr ? EBADF : ESPIPE;
    return -1;
  }
  std::int64_t base = 0;
  if (origin == TFileOrigin::current) base = file->position;
  if (origin == TFileOrigin::end) base = lengthOf(*file);
  if (base < 0) return -1;
  if (base + offset < 0) {
    errno = EINVAL;
    return -1;
  }
  file->position = base + offset;
  return file->position;
}

std::int64_t fileHandleLength(TFileHandle handle) {
  const TOpenFile* file = openFile(handle);
  if (file == nullptr) {
    errno = EBADF;
    return -1;
  }
  return lengthOf(*file);
}

bool fileHandleClose(TFileHandle handle) {
  if (openFile(handle) == nullptr) {
    errno = EBADF;
    return false;
  }
  std::shared_ptr<TOpenFile> file = release(handle);
  if (file.use_count() > 1) return true;
  const HANDLE system = std::exchange(file->handle, INVALID_HANDLE_VALUE);
  if (CloseHandle(system) != 0) return true;
  setErrnoFromSystem();
  return false;
}

TFileAccess fileHandleAccess(TFileHandle handle) {
  const TOpenFile* file = openFile(handle);
  return file == nullptr ? TFileAccess{} : file->access;
}

std::FILE* fileHandleStream(TFileHandle handle, const char* mode) {
  TOpenFile* file = openFile(handle);
  if (file == nullptr) {
    errno = EBADF;
    return nullptr;
  }
  // The stream goes on from the handle's position, through the system's
  // file pointer from now on.
  if (file->seekable) {
    LARGE_INTEGER position{};
    position.QuadPart = file->position;
    SetFilePointerEx(file->handle, position, nullptr, FILE_BEGIN);
  }
  int flags = _O_BINARY;
  if (std::strchr(mode, '+') != nullptr) {
    flags |= _O_RDWR;
  } else if (mode[0] == 'r') {
    flags |= _O_RDONLY;
  } else {
    flags |= _O_WRONLY;
  }
  if (file->access.append) flags |= _O_APPEND;
  // The descriptor takes a handle of its own, which shares the file's
  // pointer but not the slot's position.
  HANDLE own = INVALID_HANDLE_VALUE;
  const HANDLE process = GetCurrentProcess();
  const bool duplicated = DuplicateHandle(process, file->handle, process, &own,
                                          0, FALSE, DUPLICATE_SAME_ACCESS) != 0;
  fileHandleClose(handle);
  if (!duplicated) {
    setErrnoFromSystem();
    return nullptr;
  }
  const int descriptor =
      _open_osfhandle(reinterpret_cast<intptr_t>(own), flags);
  if (descriptor < 0) {
    CloseHandle(own);
    return nullptr;
  }
  std::FILE* stream = _fdopen(descriptor, mode);
  if (stream == nullptr) _close(descriptor);
  return stream;
}
