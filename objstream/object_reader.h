#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <streambuf>

#include "objstream/class_registry.h"
#include "objstream/identity_tables.h"
#include "objstream/persistent.h"
#include "objstream/stream_base.h"

// Reads primitives and object records from the byte buffer.
//
// Encoding: every value is little-endian with a fixed width whatever the
// host: 8-, 16- and 32-bit integers take 1, 2 and 4 bytes; floats and
// doubles are IEEE 754 in 4 and 8 bytes; a string is one length byte (0 to
// 254) and its bytes, the absent string the single byte FF.
//
// End of data: getByte yields 255; the wider reads and getBlock fill the
// bytes the buffer could not deliver with zero. No read changes the status;
// a damaged stream shows only in the record checks, which throw the
// damage (TDataDamage).
class TObjReader : public virtual TObjStreamBase {
 public:
  // Builds the read table, then attachBuffer(buffer).
  explicit TObjReader(std::streambuf* buffer);
  // Forgets the objects read (they belong to whoever received them).
  ~TObjReader() override;

  // One byte; 255 at end of data.
  std::uint8_t getByte() {
    const int c = sbuf->sbumpc();
    return c == std::streambuf::traits_type::eof()
               ? 0xFF
               : static_cast<std::uint8_t>(c);
  }
  // Two bytes, low byte first.
  std::uint16_t get16() {
    const std::uint32_t low = nextByte();
    const std::uint32_t high = nextByte();
    return static_cast<std::uint16_t>(low | high << 8);
  }
  // Four bytes, least significant first.
  std::uint32_t get32() {
    const std::uint32_t b0 = nextByte();
    const std::uint32_t b1 = nextByte();
    const std::uint32_t b2 = nextByte();
    const std::uint32_t b3 = nextByte();
    return b0 | b1 << 8 | b2 << 16 | b3 << 24;
  }
  // An IEEE single in four bytes.
  float getFloat() { return std::bit_cast<float>(get32()); }
  // An IEEE double in eight bytes.
  double getDouble() {
    const std::uint64_t low = get32();
    const std::uint64_t high = get32();
    return std::bit_cast<double>(low | high << 32);
  }
  // n bytes into the destination; missing bytes become zero.
  TObjReader& getBlock(void* destination, std::size_t n);
  // getBlock, telling whether all n bytes were there.
  bool getAll(void* destination, std::size_t n);
  // A string into the destination of `size` bytes (terminator included):
  // the destination, or null when the length byte exceeds size - 1 (the
  // absent string included), leaving the text bytes unread. A null
  // destination is damage (check "buf != 0").
  char* getString(char* destination, std::size_t size);
  // A string in new memory (new[], released by the caller with delete[]),
  // or null for the absent string and when memory runs out.
  char* getNewString();

  TObjReader& operator>>(char& v) { return store(v, getByte()); }
  TObjReader& operator>>(signed char& v) { return store(v, getByte()); }
  TObjReader& operator>>(unsigned char& v) { return store(v, getByte()); }
  TObjReader& operator>>(short& v) { return store(v, get16()); }
  TObjReader& operator>>(unsigned short& v) { return store(v, get16()); }
  TObjReader& operator>>(int& v) { return store(v, get32()); }
  TObjReader& operator>>(unsigned int& v) { return store(v, get32()); }
  // 32 bits in the stream whatever the host's long; sign-extended.
  TObjReader& operator>>(long& v) {
    v = static_cast<std::int32_t>(get32());
    return *this;
  }
  TObjReader& operator>>(unsigned long& v) { return store(v, get32()); }

  // Reads one pointer record and returns the complete object (created, or
  // an earlier one of the segment), or null. The caller owns new objects.
  void* getPointer();
  // Reads one object record into an existing object, numbering it like a
  // new one; returns the complete object.
  void* getObject(TPersistent& object);
  // Reads the opener and the class name; returns the registered class.
  // A wrong opener, a name too long or unknown is damage.
  const TClassEntry* openRecord();
  // Creates the object (when target is null) with the entry's factory,
  // numbers it and loads its fields; returns the complete object.
  void* loadObject(const TClassEntry& entry, TPersistent* target);
  // Reads the closer; a wrong one is damage.
  void closeRecord();
  // The rest of a record whose opener and class name are read: a new
  // object of the class with its fields, then the closer. Returns the
  // complete object, which the caller owns.
  void* loadNewObject(const TClassEntry& entry);

  // The buffer's input position, or -1.
  std::int32_t tellGet();
  // Empties the read table, then moves both sides to the position.
  TObjReader& seekGet(std::int32_t position);
  // Empties the read table, then moves both sides by the offset from the
  // direction (sdBegin, sdCurrent, sdEnd).
  TObjReader& seekGet(std::int32_t offset, int direction);

  // How many bytes remain to be read, as the buffer reports them through
  // in_avail(): exact on memory buffers (std::stringbuf) and on the file
  // buffer of a regular file; -1 when the buffer cannot tell (in_avail()
  // is 0: a pipe, a buffer that does not report its size). Loaders check
  // a count read from the stream against it before they allocate for that
  // count; without a size they read the count's bytes as they come and
  // take the first short read for the damage (see getAll).
  std::int64_t bytesRemaining();

 protected:
  // Builds the read table only; the file streams attach their buffer.
  TObjReader() = default;

  TReadTable loaded;

 private:
  // The next byte, 0 at end of data.
  std::uint32_t nextByte() {
    const int c = sbuf->sbumpc();
    return c == std::streambuf::traits_type::eof()
               ? 0
               : static_cast<std::uint32_t>(c);
  }
  template <class T, class V>
  TObjReader& store(T& target, V value) {
    target = static_cast<T>(value);
    return *this;
  }
};

// The check of a count read from the stream, before anything is allocated
// for it: do its bytes fit what remains? Without a size (bytesRemaining()
// is -1) every count fits, and the reads of its bytes must then come up
// whole instead:
//   const TSizeCheck entries(reader, count * 4);
//   check(entries.fits(), "entries fit the data");
//   ... allocate, then for each entry:
//   check(entries.arrived(reader.getAll(bytes, 4)), "entries fit the data");
// With a size, the reads are not checked again: what fits is there.
class TSizeCheck {
 public:
  TSizeCheck(TObjReader& reader, std::int64_t bytes)
      : remaining(reader.bytesRemaining()), need(bytes) {}

  bool fits() const { return remaining < 0 || need <= remaining; }
  bool arrived(bool whole) const { return whole || remaining >= 0; }

 private:
  std::int64_t remaining;
  std::int64_t need;
};

// Reads a pointer to a persistent class. The stream's record names the
// class; T must be that class (the complete object is taken as a T).
template <class T>
requires std::derived_from<T, TPersistent> TObjReader& operator>>(
    TObjReader& reader, T*& object) {
  object = static_cast<T*>(reader.getPointer());
  return reader;
}
