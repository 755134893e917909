#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

// A thin layer over the operating system's file handles. Every call retries
// when a signal interrupts it. Failures are reported by the result only.

using TFileHandle = int;
inline constexpr TFileHandle invalidFileHandle = -1;

// How a file is to be opened.
struct TFileOpenRequest {
  bool read = false;
  bool write = false;
  bool create = false;        // create a missing file
  bool exclusive = false;     // fail when the file exists (with create)
  bool truncate = false;      // discard the contents
  bool append = false;        // every write goes to the end
  bool readOnlyFile = false;  // a created file gets read-only permissions
  bool regularOnly = false;   // refuse FIFOs, devices and sockets as well
  bool waitForPeer = false;   // a FIFO's open waits for its other end
};

// What an open handle allows.
struct TFileAccess {
  bool valid = false;  // the handle is open
  bool read = false;
  bool write = false;
  bool append = false;
};

// Where a seek counts from.
enum class TFileOrigin { begin, current, end };

// Opens the file; a directory is refused. Unless asked to, the open never
// waits for the other end of a FIFO: reading one without a writer meets its
// end at once, writing one without a reader fails. Created files get read-write
// (or read-only) permissions for everyone, less the process's umask. Returns
// the handle, or invalidFileHandle.
TFileHandle fileHandleOpen(const char* path, const TFileOpenRequest& request);

// A file without a name that lives in memory, open for reading and writing
// and seekable, gone once its handle is closed; invalidFileHandle when the
// system cannot make one.
TFileHandle fileHandleInMemory();

// A second handle to the open file, sharing its position, so that the file
// outlives the closing of the first; invalidFileHandle on failure.
TFileHandle fileHandleDuplicate(TFileHandle handle);

// Reads at most n bytes: the count read, 0 at end of file, -1 on error.
std::int64_t fileHandleRead(TFileHandle handle, void* data, std::size_t n);

// Reads on to the end of the file into text, but stops once text holds more
// than limit bytes, so that a file (or a pipe, or a device without end)
// larger than the limit is told by text's size; false on error.
bool fileHandleReadUpTo(TFileHandle handle, std::size_t limit,
                        std::string& text);

// Writes all n bytes, continuing after partial writes; false on error.
bool fileHandleWrite(TFileHandle handle, const void* data, std::size_t n);

// Writes all n bytes at the offset, leaving the handle's position where it
// is, so that another thread may write through the same handle meanwhile;
// false on error.
bool fileHandleWriteAt(TFileHandle handle, const void* data, std::size_t n,
                       std::int64_t offset);

// Moves the handle's position; the new position, or -1.
std::int64_t fileHandleSeek(TFileHandle handle, std::int64_t offset,
                            TFileOrigin origin);

// The file's current length in bytes, or -1.
std::int64_t fileHandleLength(TFileHandle handle);

// Closes the handle; false when the system reports an error.
bool fileHandleClose(TFileHandle handle);

// The access mode of an open handle; valid is false for a closed handle.
TFileAccess fileHandleAccess(TFileHandle handle);

// Wraps the open handle in a C stream with the stdio mode ("rb", "wb"),
// which owns the handle from then on; nullptr, with the handle closed, on
// failure.
std::FILE* fileHandleStream(TFileHandle handle, const char* mode);
