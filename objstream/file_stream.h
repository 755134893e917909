#pragma once

#include <cstddef>

#include "objstream/file_buffer.h"
#include "objstream/object_stream.h"

// The part every file stream shares: it owns the file buffer, which is its
// byte buffer, and knows the bits its stream adds to every mode it opens
// with. Status after each operation:
//   open          already has a file: exactly stFail (stHard kept);
//                 opened: 0; failed: stBad
//   attachHandle  already has a file: stFail added; attached: 0;
//                 invalid handle: stBad
//   setBuffer     accepted: 0; refused: stFail added
//   close         closed: 0; no file or failure: stFail added
// Reads and writes never change the status; a refused write is reported
// through the file buffer's failure handler and writeFailed().
class TObjFileBase : public virtual TObjStreamBase {
 public:
  // Opens the named file with the mode and the stream's own bits.
  void open(const char* name, int mode, int protection = defaultProtection);
  // Takes an OS handle that is already open.
  void attachHandle(TFileHandle handle);
  // Gives the file buffer the caller's memory area.
  void setBuffer(char* memory, std::size_t length);
  // Writes out pending output and closes the file.
  void close();
  // The file buffer (its handle gives the file's length).
  TFileBuffer* fileBuffer() { return &fbuf; }

 protected:
  // No file; status 0. The stream adds openBits to every mode open is given.
  explicit TObjFileBase(int openBits);
  // Wraps the open handle with the caller's buffer area.
  void wrap(TFileHandle handle, char* memory, std::size_t length);
  // Opens the named file with the mode as given.
  void openExactly(const char* name, int mode, int protection);

  TFileBuffer fbuf;

 private:
  const int streamBits;
};

// Reads objects from a file. Adds omIn | omBinary (0x81) to every mode.
class TObjFileReader : public TObjFileBase, public TObjReader {
 public:
  TObjFileReader() : TObjFileBase(omIn | omBinary) {}
  explicit TObjFileReader(TFileHandle handle) : TObjFileReader() {
    attachHandle(handle);
  }
  TObjFileReader(TFileHandle handle, char* memory, std::size_t length)
      : TObjFileReader() {
    wrap(handle, memory, length);
  }
  TObjFileReader(const char* name, int mode, int protection = defaultProtection)
      : TObjFileReader() {
    open(name, mode, protection);
  }
};

// Writes objects to a file. Adds omOut | omBinary (0x82) to every mode.
class TObjFileWriter : public TObjFileBase, public TObjWriter {
 public:
  TObjFileWriter() : TObjFileBase(omOut | omBinary) {}
  explicit TObjFileWriter(TFileHandle handle) : TObjFileWriter() {
    attachHandle(handle);
  }
  TObjFileWriter(TFileHandle handle, char* memory, std::size_t length)
      : TObjFileWriter() {
    wrap(handle, memory, length);
  }
  TObjFileWriter(const char* name, int mode, int protection = defaultProtection)
      : TObjFileWriter() {
    open(name, mode, protection);
  }
};

// Reads and writes objects through one file position. The constructor with
// a name adds omOut | omBinary (0x82): the file is created or emptied and
// opened for writing only. open adds omIn | omOut | omBinary (0x83).
class TObjFileStream : public TObjFileBase, public TObjReadWriter {
 public:
  TObjFileStream() : TObjFileBase(omIn | omOut | omBinary) {}
  explicit TObjFileStream(TFileHandle handle) : TObjFileStream() {
    attachHandle(handle);
  }
  TObjFileStream(TFileHandle handle, char* memory, std::size_t length)
      : TObjFileStream() {
    wrap(handle, memory, length);
  }
  TObjFileStream(const char* name, int mode, int protection = defaultProtection)
      : TObjFileStream() {
    openExactly(name, mode | omOut | omBinary, protection);
  }
};
