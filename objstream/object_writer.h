#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <streambuf>

#include "objstream/identity_tables.h"
#include "objstream/persistent.h"
#include "objstream/stream_base.h"

// Writes primitives and object records into the byte buffer, in the
// encoding described in object_reader.h.
class TObjWriter : public virtual TObjStreamBase {
 public:
  // Builds the written table, then attachBuffer(buffer).
  explicit TObjWriter(std::streambuf* buffer);
  // Releases the written table and its entries.
  ~TObjWriter() override;

  // The low 8 bits.
  TObjWriter& putByte(std::uint8_t b) {
    sbuf->sputc(static_cast<char>(b));
    return *this;
  }
  // Two bytes, low byte first.
  TObjWriter& put16(std::uint16_t v) {
    putByte(static_cast<std::uint8_t>(v));
    return putByte(static_cast<std::uint8_t>(v >> 8));
  }
  // Four bytes, least significant first.
  TObjWriter& put32(std::uint32_t v) {
    putByte(static_cast<std::uint8_t>(v));
    putByte(static_cast<std::uint8_t>(v >> 8));
    putByte(static_cast<std::uint8_t>(v >> 16));
    return putByte(static_cast<std::uint8_t>(v >> 24));
  }
  // An IEEE single in four bytes.
  TObjWriter& putFloat(float f) {
    return put32(std::bit_cast<std::uint32_t>(f));
  }
  // An IEEE double in eight bytes.
  TObjWriter& putDouble(double d) {
    const auto bits = std::bit_cast<std::uint64_t>(d);
    put32(static_cast<std::uint32_t>(bits));
    return put32(static_cast<std::uint32_t>(bits >> 32));
  }
  // The n bytes as they are.
  TObjWriter& putBlock(const void* data, std::size_t n);
  // One length byte and the text bytes; FF for null text. Text of 255
  // bytes or more cannot be represented: nothing is written and stFail is
  // set.
  TObjWriter& putString(const char* text);

  TObjWriter& operator<<(char v) {
    return putByte(static_cast<std::uint8_t>(v));
  }
  TObjWriter& operator<<(signed char v) {
    return putByte(static_cast<std::uint8_t>(v));
  }
  TObjWriter& operator<<(unsigned char v) { return putByte(v); }
  TObjWriter& operator<<(short v) {
    return put16(static_cast<std::uint16_t>(v));
  }
  TObjWriter& operator<<(unsigned short v) { return put16(v); }
  TObjWriter& operator<<(int v) { return put32(static_cast<std::uint32_t>(v)); }
  TObjWriter& operator<<(unsigned int v) { return put32(v); }
  // The low 32 bits, whatever the host's long.
  TObjWriter& operator<<(long v) {
    return put32(static_cast<std::uint32_t>(v));
  }
  TObjWriter& operator<<(unsigned long v) {
    return put32(static_cast<std::uint32_t>(v));
  }

  // The bytes putPointer writes in front of the fields of an object not
  // yet written in the segment.
  static std::size_t newObjectPrefixSize(const TPersistent& object);
  // Writes one pointer record: 00 for null, 01 and the index for an object
  // already written in the segment, else 02 and the object record.
  TObjWriter& putPointer(TPersistent* object);
  // Writes one complete object record.
  TObjWriter& putObject(TPersistent& object);
  // Writes the opener and the class name.
  void beginRecord(const TPersistent& object);
  // Numbers the object and writes its fields; an unregistered class is a
  // TStreamFatal (errUnknownClass).
  void storeObject(TPersistent& object);
  // Writes the closer.
  void endRecord();

  // The buffer's output position, or -1.
  std::int32_t tellPut();
  // Empties the written table, then moves both sides to the position.
  TObjWriter& seekPut(std::int32_t position);
  // Empties the written table, then moves both sides by the offset from the
  // direction (sdBegin, sdCurrent, sdEnd).
  TObjWriter& seekPut(std::int32_t offset, int direction);
  // Hands pending output to the file.
  TObjWriter& flushBuffer();

 protected:
  // Builds the written table only; the file streams attach their buffer.
  TObjWriter() = default;

  TWrittenTable written;
};

// Writes a pointer to a persistent class: its TPersistent part, so that
// identity is kept under multiple inheritance; null stays null.
template <class T>
requires std::derived_from<T, TPersistent> TObjWriter& operator<<(
    TObjWriter& writer, T* object) {
  return writer.putPointer(object);
}
