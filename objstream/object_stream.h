#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <streambuf>

#include "containers/ptr_collection.h"
#include "containers/sorted_ptr_collection.h"
#include "objstream/class_registry.h"
#include "objstream/persistent.h"

// Status bits of a stream.
inline constexpr int stEnd = 0x01;   // end of data reached
inline constexpr int stFail = 0x02;  // an operation failed; still usable
inline constexpr int stBad = 0x04;   // the buffer or file is unusable
inline constexpr int stHard = 0x80;  // hard failure; resetStatus keeps it

// Seek directions.
inline constexpr int sdBegin = 0;
inline constexpr int sdCurrent = 1;
inline constexpr int sdEnd = 2;

// The first byte of a pointer record.
inline constexpr std::uint8_t tagNull = 0x00;       // a null pointer
inline constexpr std::uint8_t tagBackRef = 0x01;    // 16-bit index follows
inline constexpr std::uint8_t tagNewObject = 0x02;  // an object record follows

// Codes of fatal().
inline constexpr int errUnknownClass = 0;
inline constexpr int errBadTag = 1;

static_assert(std::numeric_limits<float>::is_iec559 &&
                  std::numeric_limits<double>::is_iec559,
              "streams store IEEE 754 floats");

// The state every stream shares: the byte buffer (not owned) and the status
// bits. A virtual base, so that a stream that reads and writes has one
// buffer and one status. No read or write changes the status.
class TObjStreamBase {
 public:
  // attachBuffer(buffer).
  explicit TObjStreamBase(std::streambuf* buffer);
  // Streams are deleted through this base; the whole stream goes.
  virtual ~TObjStreamBase() = default;
  TObjStreamBase(const TObjStreamBase&) = delete;
  TObjStreamBase& operator=(const TObjStreamBase&) = delete;

  // Uses the buffer (never null) and clears every status bit, stHard too.
  void attachBuffer(std::streambuf* buffer) {
    sbuf = buffer;
    statusBits = 0;
  }
  // The byte buffer.
  std::streambuf* buffer() const { return sbuf; }

  // The status bits.
  std::int32_t status() const { return statusBits; }
  // No bit set.
  bool isGood() const { return statusBits == 0; }
  // stEnd set.
  bool atEnd() const { return (statusBits & stEnd) != 0; }
  // stFail or stBad set.
  bool failed() const { return (statusBits & (stFail | stBad)) != 0; }
  // stBad set.
  bool broken() const { return (statusBits & stBad) != 0; }
  // True exactly when the stream has not failed.
  explicit operator bool() const { return !failed(); }
  // failed().
  bool operator!() const { return failed(); }

  // Replaces the bits by `bits`, keeping stHard.
  void resetStatus(int bits = 0) {
    statusBits = (statusBits & stHard) | (bits & 0xFF);
  }
  // Adds the bits.
  void addStatus(int bits) { statusBits |= bits & 0xFF; }

  // Ends the process at once with status 3, without a message.
  [[noreturn]] static void fatal(int code);
  // The same; the object is the one the stream could not handle.
  [[noreturn]] static void fatal(int code, const void* object);

 protected:
  // No buffer yet: the file streams attach theirs in their constructors.
  TObjStreamBase() = default;

  std::streambuf* sbuf = nullptr;
  std::int32_t statusBits = 0;
};

// One object written in the current segment: its identity (the address of
// its TPersistent part) and its index.
struct TWrittenEntry {
  const void* identity;
  std::int32_t index;
};

// The objects a writer has written since its last seek, sorted by identity.
// Owns its entries.
class TWrittenTable : public TSortedPtrCollection {
 public:
  // Empty, capacity 5, growth step 5.
  TWrittenTable();
  // Releases the entries.
  ~TWrittenTable() override;

  // Numbers the object with curId and returns that index.
  std::int32_t remember(const void* identity);
  // The index of the object, or -1 when it was not written in the segment.
  std::int32_t lookupIndex(const void* identity);
  // Forgets every object (releasing the entries); numbering restarts at 0.
  void reset();

  const void* keyFor(void* item) override;
  int compareKeys(const void* key1, const void* key2) override;
  void disposeItem(void* item) override;

  std::int32_t curId = 0;  // the index the next object receives
};

// The objects a reader has read since its last seek, in index order, as
// complete-object addresses. Never owns them.
class TReadTable : public TPtrCollection {
 public:
  // Empty, capacity 5, growth step 5.
  TReadTable();

  // Appends the object, which receives the index curId.
  void remember(void* object);
  // The object with the index (the table must hold it).
  void* objectAt(std::int32_t index) const { return itemAt(index); }
  // Forgets every object; numbering restarts at 0.
  void reset();

  std::int32_t curId = 0;  // the index the next object receives
};

// Reads primitives and object records from the byte buffer.
//
// Encoding: every value is little-endian with a fixed width whatever the
// host: 8-, 16- and 32-bit integers take 1, 2 and 4 bytes; floats and
// doubles are IEEE 754 in 4 and 8 bytes; a string is one length byte (0 to
// 254) and its bytes, the absent string the single byte FF.
//
// End of data: getByte yields 255; the wider reads and getBlock fill the
// bytes the buffer could not deliver with zero. No read changes the status;
// a damaged stream shows only in the record checks, which end the process
// with status 3 after a report on standard error.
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
  // A string into the destination of `size` bytes (terminator included):
  // the destination, or null when the length byte exceeds size - 1 (the
  // absent string included), leaving the text bytes unread. A null
  // destination ends the process (check "buf != 0").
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
  // A wrong opener, a name too long or unknown ends the process.
  const TClassEntry* openRecord();
  // Creates the object (when target is null) with the entry's factory,
  // numbers it and loads its fields; returns the complete object.
  void* loadObject(const TClassEntry& entry, TPersistent* target);
  // Reads the closer; a wrong one ends the process.
  void closeRecord();

  // The buffer's input position, or -1.
  std::int32_t tellGet();
  // Empties the read table, then moves both sides to the position.
  TObjReader& seekGet(std::int32_t position);
  // Empties the read table, then moves both sides by the offset from the
  // direction (sdBegin, sdCurrent, sdEnd).
  TObjReader& seekGet(std::int32_t offset, int direction);

  // How many bytes remain to be read: exact on memory buffers
  // (std::stringbuf) and on the file buffer. Loaders check a count read
  // from the stream against it before they allocate for that count.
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

// Writes primitives and object records into the byte buffer, in the
// encoding described at TObjReader.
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

  // Writes one pointer record: 00 for null, 01 and the index for an object
  // already written in the segment, else 02 and the object record.
  TObjWriter& putPointer(TPersistent* object);
  // Writes one complete object record.
  TObjWriter& putObject(TPersistent& object);
  // Writes the opener and the class name.
  void beginRecord(const TPersistent& object);
  // Numbers the object and writes its fields; an unregistered class ends
  // the process at once (fatal errUnknownClass).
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

// A reader and a writer sharing one buffer and one status.
class TObjReadWriter : public TObjReader, public TObjWriter {
 public:
  // Builds both tables, then attachBuffer(buffer).
  explicit TObjReadWriter(std::streambuf* buffer);

 protected:
  // Builds the tables only.
  TObjReadWriter() = default;
};

// Writes a pointer to a persistent class: its TPersistent part, so that
// identity is kept under multiple inheritance; null stays null.
template <class T>
requires std::derived_from<T, TPersistent> TObjWriter& operator<<(
    TObjWriter& writer, T* object) {
  return writer.putPointer(object);
}

// Reads a pointer to a persistent class. The stream's record names the
// class; T must be that class (the complete object is taken as a T).
template <class T>
requires std::derived_from<T, TPersistent> TObjReader& operator>>(
    TObjReader& reader, T*& object) {
  object = static_cast<T*>(reader.getPointer());
  return reader;
}
