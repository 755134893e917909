#include "objstream/file_stream.h"

namespace {

// The bits each stream adds to a mode.
constexpr int readerBits = omIn | omBinary;
constexpr int writerBits = omOut | omBinary;
constexpr int streamBits = omIn | omOut | omBinary;

}  // namespace

TObjFileBase::TObjFileBase() {
  attachBuffer(&fbuf);
}

TObjFileBase::TObjFileBase(TFileHandle handle) {
  attachBuffer(&fbuf);
  attachHandle(handle);
}

TObjFileBase::TObjFileBase(TFileHandle handle, char* memory,
                           std::size_t length) {
  attachBuffer(&fbuf);
  fbuf.setBuffer(memory, length);
  attachHandle(handle);
}

void TObjFileBase::open(const char* name, int mode, int protection) {
  if (fbuf.isOpen()) {
    resetStatus(stFail);
    return;
  }
  resetStatus(fbuf.open(name, mode, protection) ? 0 : stBad);
}

void TObjFileBase::attachHandle(TFileHandle handle) {
  if (fbuf.isOpen()) {
    addStatus(stFail);
    return;
  }
  resetStatus(fbuf.attach(handle) ? 0 : stBad);
}

void TObjFileBase::setBuffer(char* memory, std::size_t length) {
  if (fbuf.setBuffer(memory, length)) {
    resetStatus(0);
    return;
  }
  addStatus(stFail);
}

void TObjFileBase::close() {
  if (fbuf.close()) {
    resetStatus(0);
    return;
  }
  addStatus(stFail);
}

TObjFileReader::TObjFileReader(TFileHandle handle) : TObjFileBase(handle) {}

TObjFileReader::TObjFileReader(TFileHandle handle, char* memory,
                               std::size_t length)
    : TObjFileBase(handle, memory, length) {}

TObjFileReader::TObjFileReader(const char* name, int mode, int protection) {
  TObjFileBase::open(name, mode | readerBits, protection);
}

void TObjFileReader::open(const char* name, int mode, int protection) {
  TObjFileBase::open(name, mode | readerBits, protection);
}

TObjFileWriter::TObjFileWriter(TFileHandle handle) : TObjFileBase(handle) {}

TObjFileWriter::TObjFileWriter(TFileHandle handle, char* memory,
                               std::size_t length)
    : TObjFileBase(handle, memory, length) {}

TObjFileWriter::TObjFileWriter(const char* name, int mode, int protection) {
  TObjFileBase::open(name, mode | writerBits, protection);
}

void TObjFileWriter::open(const char* name, int mode, int protection) {
  TObjFileBase::open(name, mode | writerBits, protection);
}

TObjFileStream::TObjFileStream(TFileHandle handle) : TObjFileBase(handle) {}

TObjFileStream::TObjFileStream(TFileHandle handle, char* memory,
                               std::size_t length)
    : TObjFileBase(handle, memory, length) {}

// Opens for output only: the file is created or emptied, write-only.
TObjFileStream::TObjFileStream(const char* name, int mode, int protection) {
  TObjFileBase::open(name, mode | writerBits, protection);
}

void TObjFileStream::open(const char* name, int mode, int protection) {
  TObjFileBase::open(name, mode | streamBits, protection);
}
