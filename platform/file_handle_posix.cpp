/*
 * Implements the file handle calls directly on descriptors: the handle is the descriptor, and its
 * position, append mode and access rights live in the kernel. Opening goes in stages: the flags
 * are built, the opened descriptor is checked, and only then is non-blocking mode cleared. A
 * failure after the open closes the descriptor again.
 */
#include "platform/file_handle.h"

#include <cerrno>
#include <cstdio>

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

int openFlags(const TFileOpenRequest& request) {
  // Without O_NONBLOCK, opening a FIFO waits until its other end is opened.
  int flags = O_CLOEXEC | (request.waitForPeer ? 0 : O_NONBLOCK);
  if (request.read && request.write) {
    flags |= O_RDWR;
  } else if (request.write) {
    flags |= O_WRONLY;
  } else {
    // Also taken when the request asks for neither reading nor writing.
    flags |= O_RDONLY;
  }
  if (request.create) flags |= O_CREAT;
  // O_EXCL has no defined meaning without O_CREAT, so exclusive alone is ignored.
  if (request.create && request.exclusive) flags |= O_EXCL;
  if (request.truncate) flags |= O_TRUNC;
  if (request.append) flags |= O_APPEND;
  return flags;
}

// The error that refuses the open file, or 0 when the request accepts it.
int refusal(int fd, const TFileOpenRequest& request) {
  struct stat info {};
  // Asking the descriptor instead of the path judges the very file that was opened, even if the
  // name has been replaced since.
  if (fstat(fd, &info) != 0) return errno;
  // A read-only open of a folder succeeds, so it has to be refused here.
  if (S_ISDIR(info.st_mode)) return EISDIR;
  if (request.regularOnly && !S_ISREG(info.st_mode)) return EINVAL;
  return 0;
}

// Reads and writes wait for data as usual once the file is open.
bool clearNonBlocking(int fd) {
  const int flags = fcntl(fd, F_GETFL);
  // F_SETFL replaces the whole set of status flags, so the others, such as O_APPEND, are passed
  // back in.
  return flags >= 0 && fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

}  // namespace

TFileHandle fileHandleInMemory() {
  const int fd = memfd_create("koru", MFD_CLOEXEC);
  return fd < 0 ? invalidFileHandle : fd;
}

TFileHandle fileHandleDuplicate(TFileHandle handle) {
  // Unlike plain dup, this keeps the new descriptor from leaking into programs started by exec.
  const int fd = fcntl(handle, F_DUPFD_CLOEXEC, 0);
  return fd < 0 ? invalidFileHandle : fd;
}

TFileHandle fileHandleOpen(const char* path, const TFileOpenRequest& request) {
  // The umask takes away what the user does not grant.
  const mode_t permissions = request.readOnlyFile ? 0444 : 0666;
  int fd = -1;
  do {
    fd = open(path, openFlags(request), permissions);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return invalidFileHandle;
  int error = refusal(fd, request);
  if (error == 0 && !clearNonBlocking(fd)) error = errno;
  if (error == 0) return fd;
  // close may overwrite errno, so the reason is kept in error and restored afterwards.
  close(fd);
  errno = error;
  return invalidFileHandle;
}

std::int64_t fileHandleRead(TFileHandle handle, void* data, std::size_t n) {
  ssize_t got = -1;
  do {
    got = read(handle, data, n);
  } while (got < 0 && errno == EINTR);
  return got;
}

bool fileHandleWrite(TFileHandle handle, const void* data, std::size_t n) {
  const char* next = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = write(handle, next, n);
    // EINTR means nothing was written, so the same bytes are tried again.
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    next += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

bool fileHandleWriteAt(TFileHandle handle, const void* data, std::size_t n,
                       std::int64_t offset) {
  const char* next = static_cast<const char*>(data);
  while (n > 0) {
    const ssize_t put = pwrite(handle, next, n, static_cast<off_t>(offset));
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return false;
    next += put;
    n -= static_cast<std::size_t>(put);
    // With 10 bytes for offset 100, a first write of 4 leaves 6 bytes for offset 104.
    offset += put;
  }
  return true;
}

std::int64_t fileHandleSeek(TFileHandle handle, std::int64_t offset,
                            TFileOrigin origin) {
  const int whence = origin == TFileOrigin::begin     ? SEEK_SET
                     : origin == TFileOrigin::current ? SEEK_CUR
                                                      : SEEK_END;
  return lseek(handle, static_cast<off_t>(offset), whence);
}

std::int64_t fileHandleLength(TFileHandle handle) {
  struct stat info {};
  if (fstat(handle, &info) != 0) return -1;
  return info.st_size;
}

bool fileHandleClose(TFileHandle handle) {
  // After EINTR the descriptor is gone on this platform: no retry.
  return close(handle) == 0 || errno == EINTR;
}

TFileAccess fileHandleAccess(TFileHandle handle) {
  const int flags = fcntl(handle, F_GETFL);
  if (flags < 0) return {};
  // The access mode is a small number, not a set of independent bits, so it is masked out and
  // compared as a whole.
  const int mode = flags & O_ACCMODE;
  TFileAccess access;
  access.valid = true;
  access.read = mode == O_RDONLY || mode == O_RDWR;
  access.write = mode == O_WRONLY || mode == O_RDWR;
  access.append = (flags & O_APPEND) != 0;
  return access;
}

std::FILE* fileHandleStream(TFileHandle handle, const char* mode) {
  std::FILE* stream = fdopen(handle, mode);
  // fdopen leaves the descriptor open when it fails.
  if (stream == nullptr) fileHandleClose(handle);
  return stream;
}
