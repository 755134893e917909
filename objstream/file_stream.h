#pragma once

#include <cstddef>

#include "objstream/file_buffer.h"
#include "objstream/object_stream.h"

// The part every file stream shares: it owns the file buffer, which is its
// byte buffer. Status after each operation:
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
  // Opens the named file with the mode as given.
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
  // No file; status 0.
  TObjFileBase();
  // Wraps the open handle.
  explicit TObjFileBase(TFileHandle handle);
  // Wraps the open handle with the caller's buffer area.
  TObjFileBase(TFileHandle handle, char* memory, std::size_t length);

  TFileBuffer fbuf;
};

// Reads objects from a file. Adds omIn | omBinary (0x81) to every mode.
class TObjFileReader : public TObjFileBase, public TObjReader {
 public:
  TObjFileReader() = default;
  explicit TObjFileReader(TFileHandle handle);
  TObjFileReader(TFileHandle handle, char* memory, std::size_t length);
  TObjFileReader(const char* name, int mode,
                 int protection = defaultProtection);
  void open(const char* name, int mode, int protection = defaultProtection);
};

// Writes objects to a file. Adds omOut | omBinary (0x82) to every mode.
class TObjFileWriter : public TObjFileBase, public TObjWriter {
 public:
  TObjFileWriter() = default;
  explicit TObjFileWriter(TFileHandle handle);
  TObjFileWriter(TFileHandle handle, char* memory, std::size_t length);
  TObjFileWriter(const char* name, int mode,
                 int protection = defaultProtection);
  void open(const char* name, int mode, int protection = defaultProtection);
};

// Reads and writes objects through one file position. The constructor with
// a name adds omOut | omBinary (0x82): the file is created or emptied and
// opened for writing only. open adds omIn | omOut | omBinary (0x83).
class TObjFileStream : public TObjFileBase, public TObjReadWriter {
 public:
  TObjFileStream() = default;
  explicit TObjFileStream(TFileHandle handle);
  TObjFileStream(TFileHandle handle, char* memory, std::size_t length);
  TObjFileStream(const char* name, int mode,
                 int protection = defaultProtection);
  void open(const char* name, int mode, int protection = defaultProtection);
};
