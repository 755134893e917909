/*
 * Writes objects as bracketed records and pointers as a tag with an index or a record behind it.
 * putPointer consults the written table and, for a new object, goes through putObject, which runs
 * beginRecord, storeObject and endRecord in that order. The object's own storeFields may call back
 * into putPointer, so records nest. Indexes hold until a seek empties the table.
 */
#include "objstream/object_writer.h"

#include <cstring>

#include "objstream/class_registry.h"

TObjWriter::TObjWriter(std::streambuf* buffer) {
  attachBuffer(buffer);
}

TObjWriter::~TObjWriter() {
  written.dispose();
}

TObjWriter& TObjWriter::putBlock(const void* data, std::size_t n) {
  if (n > 0) {
    sbuf->sputn(static_cast<const char*>(data),
                static_cast<std::streamsize>(n));
  }
  return *this;
}

TObjWriter& TObjWriter::putString(const char* text) {
  if (text == nullptr) return putByte(0xFF);
  const std::size_t length = std::strlen(text);
  // A length byte of 255 would read back as the absent string.
  if (length > 254) {
    addStatus(stFail);
    return *this;
  }
  putByte(static_cast<std::uint8_t>(length));
  return putBlock(text, length);
}

TObjWriter& TObjWriter::putPointer(TPersistent* object) {
  if (object == nullptr) return putByte(tagNull);
  const std::int32_t index = written.lookupIndex(object);
  if (index != -1) {
    putByte(tagBackRef);
    return put16(static_cast<std::uint16_t>(index));
  }
  putByte(tagNewObject);
  return putObject(*object);
}

// For a class named TNode this is 3 + 5 = 8 bytes.
std::size_t TObjWriter::newObjectPrefixSize(const TPersistent& object) {
  // The tag, the record's start and the class name with its length byte.
  return 3 + std::strlen(object.className());
}

TObjWriter& TObjWriter::putObject(TPersistent& object) {
  beginRecord(object);
  storeObject(object);
  endRecord();
  return *this;
}

void TObjWriter::beginRecord(const TPersistent& object) {
  putByte('[');
  putString(object.className());
}

void TObjWriter::storeObject(TPersistent& object) {
  if (TClassRegistry::instance().findClass(object.className()) == nullptr) {
    fatal(errUnknownClass, &object);
  }
  // Numbered before its fields are stored: a node linked to itself then finds its index and writes
  // a back reference instead of recursing without end.
  written.remember(&object);
  object.storeFields(*this);
}

void TObjWriter::endRecord() {
  putByte(']');
}

std::int32_t TObjWriter::tellPut() {
  return tellSide(std::ios_base::out);
}

TObjWriter& TObjWriter::seekPut(std::int32_t position) {
  return seekPut(position, sdBegin);
}

TObjWriter& TObjWriter::seekPut(std::int32_t offset, int direction) {
  written.reset();
  seekSides(offset, direction, std::ios_base::out);
  return *this;
}

TObjWriter& TObjWriter::flushBuffer() {
  sbuf->pubsync();
  return *this;
}
