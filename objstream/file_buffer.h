#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <streambuf>

#include "platform/file_handle.h"

// Open-mode bits (a bit set; callers pass numbers).
inline constexpr int omIn = 0x01;         // open for reading
inline constexpr int omOut = 0x02;        // open for writing
inline constexpr int omAtEnd = 0x04;      // start at the end of the file
inline constexpr int omAppend = 0x08;     // every write at the end; omOut
inline constexpr int omTruncate = 0x10;   // discard the contents
inline constexpr int omNoCreate = 0x20;   // fail if the file does not exist
inline constexpr int omNoReplace = 0x40;  // fail if the file exists
inline constexpr int omBinary = 0x80;     // bytes pass unchanged

// Protection of a created file: 0x100 read-only, anything else read-write.
inline constexpr int readOnlyProtection = 0x100;
inline constexpr int defaultProtection = 0x180;

// Called once, on the first write, flush or close of a file buffer that the
// system refused (disk full, I/O error).
using TWriteFailureHandler = void (*)();

// A buffered file over an OS file handle, with one position for reading and
// writing. Output is kept in the buffer area and handed to the file in one
// call when the area is full, before a seek that moves the position or
// asks for the end, before a read, at sync and at close, so that the
// file's length asked after such a seek includes every byte written before
// it. A tell, or a seek to the current position, hands nothing over. The
// handle's own position is moved only when it differs from where the next
// transfer must go.
//
// Without a file, or on a side the file was not opened for, writes are
// dropped and reads meet end of data at once.
class TFileBuffer : public std::streambuf {
 public:
  // No file; the buffer area is made on first use.
  TFileBuffer() = default;
  // Writes out pending output and closes the file.
  ~TFileBuffer() override;
  TFileBuffer(const TFileBuffer&) = delete;
  TFileBuffer& operator=(const TFileBuffer&) = delete;

  // Opens the named file for the open-mode bits (see the table below) with
  // the protection for a file it creates; false when it has a file already
  // or the open fails.
  //   mode (after omAppend adds omOut)  outcome
  //   neither omIn nor omOut            fails
  //   omOut + omNoCreate + omNoReplace  fails
  //   omIn                              existing file, read only
  //   omOut                             created or emptied, write only;
  //                                     omAtEnd/omAppend keep the contents
  //   omIn + omOut                      created if missing, read-write;
  //                                     emptied only with omTruncate
  //   omNoCreate / omNoReplace          missing / existing file fails
  //   omAtEnd / omAppend                position starts at the end
  bool open(const char* name, int mode, int protection);
  // Takes an open handle (closed by close() and the destructor from then
  // on), reading, writing and appending as its access mode allows, from the
  // handle's position; false when it has a file already or the handle is
  // not open.
  bool attach(TFileHandle handle);
  // Uses the caller's memory as the buffer area (not owned; it must outlive
  // the buffer's use of it); refused (false) when the buffer has a file and
  // already made an area. A length of 0 means unbuffered transfers.
  bool setBuffer(char* memory, std::size_t length);
  // Writes out pending output and closes the file; false when there was no
  // file or the system reported an error.
  bool close();

  // Whether a file is open.
  bool isOpen() const { return fd != invalidFileHandle; }
  // The OS handle of the file, or invalidFileHandle.
  TFileHandle handle() const { return fd; }
  // Whether the file can be repositioned (not a pipe or a terminal).
  bool seekable() const { return isOpen() && canSeek; }
  // Bytes between the position and the end of the file, pending output
  // included; 0 when the file cannot be read, -1 when it has no length
  // (a pipe). The reader learns it through in_avail(), which this buffer
  // answers exactly: it keeps no get area of the stream buffer's own, so
  // that in_avail() always asks showmanyc().
  std::int64_t bytesRemaining();

  // Installs the function called on the first refused write.
  void setWriteFailureHandler(TWriteFailureHandler handler) {
    failureHandler = handler;
  }
  // Whether the system refused a write, flush or close of this buffer.
  bool writeFailed() const { return failedWrite; }

 protected:
  int_type overflow(int_type c) override;
  int_type underflow() override;
  int_type uflow() override;
  std::streamsize xsgetn(char* data, std::streamsize n) override;
  pos_type seekoff(off_type offset, std::ios_base::seekdir way,
                   std::ios_base::openmode which) override;
  pos_type seekpos(pos_type position, std::ios_base::openmode which) override;
  int sync() override;
  std::streamsize showmanyc() override;

 private:
  // The position the next byte is read from or written to.
  std::int64_t position() const;
  // Makes the owned area unless the buffer has one.
  void ensureArea();
  // Hands the bytes to the file at filePos and moves past them; false when
  // the system refused them (they are dropped).
  bool writeBytes(const char* data, std::size_t n);
  // Hands pending output to the file and empties the put area.
  bool writePending();
  // Leaves read or write mode: output is written, input dropped; the area
  // then starts at the current position.
  bool settle();
  // Moves the handle to filePos unless it is there already.
  bool placeHandle();
  // Whether the put or the get area is active.
  bool writing() const { return pbase() != nullptr; }
  bool reading() const { return inBegin != nullptr; }
  void dropInput() { inBegin = inNext = inEnd = nullptr; }
  // Records a refused write and tells the handler the first time.
  void noteWriteFailure();
  // Starts the file's state after a successful open or attach.
  void adopt(TFileHandle handle, const TFileAccess& access, std::int64_t start);
  void reset();

  TFileHandle fd = invalidFileHandle;
  bool canRead = false;
  bool canWrite = false;
  bool appending = false;
  bool canSeek = false;
  std::int64_t readOnlyLength = -1;  // of a file opened for reading only

  std::unique_ptr<char[]> ownedArea;
  char* area = nullptr;  // the buffer area, owned or the caller's
  std::size_t areaSize = 0;
  bool hasArea = false;  // the area is chosen (it may be of length 0)
  char oneByte = 0;      // the input area of an unbuffered read
  // The input read ahead, in the buffer area: bytes [inBegin, inEnd) of the
  // file from filePos, the next at inNext. Null when not reading.
  char* inBegin = nullptr;
  char* inNext = nullptr;
  char* inEnd = nullptr;

  std::int64_t filePos = 0;     // file position of the area's first byte
  std::int64_t handlePos = -1;  // the handle's position, -1 when unknown

  TWriteFailureHandler failureHandler = nullptr;
  bool failedWrite = false;
};
