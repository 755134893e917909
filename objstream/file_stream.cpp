/*
 * Forwards file operations to the one buffer member, which the constructor also hands to the
 * shared stream base, and turns each result into status bits of the stream.
 */
#include "objstream/file_stream.h"

TObjFileBase::TObjFileBase(int openBits) : streamBits(openBits) {
  attachBuffer(&fbuf);
}

void TObjFileBase::wrap(TFileHandle handle, char* memory, std::size_t length) {
  // The memory goes in before the handle is attached, and the status then comes from the attach
  // alone.
  fbuf.setBuffer(memory, length);
  attachHandle(handle);
}

void TObjFileBase::open(const char* name, int mode, int protection) {
  openExactly(name, mode | streamBits, protection);
}

void TObjFileBase::openExactly(const char* name, int mode, int protection) {
  // Checked before the buffer is touched, so a refused open leaves the current file in use.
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
