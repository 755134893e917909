#include "objstream/object_stream.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "objstream/file_buffer.h"
#include "platform/process.h"

namespace {

// A consistency check of the streams: when it fails, one report on
// standard error names the condition, the unit and the line, and the
// process ends at once with status 3. Standard output is flushed first so
// that what the user was shown is not lost.
// The line is the caller's (a builtin of both compilers this code is built
// with; the library's source_location is not available everywhere).
void check(bool holds, const char* condition, int line = __builtin_LINE()) {
  if (holds) return;
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file tobjstrm, line %d\n",
               condition, line);
  std::fflush(stderr);
  abortProcess(3);
}

// The longest class name a record may carry, and the reader's buffer.
constexpr std::size_t classNameSize = 128;

std::ios_base::seekdir seekDirection(int direction) {
  if (direction == sdEnd) return std::ios_base::end;
  if (direction == sdCurrent) return std::ios_base::cur;
  return std::ios_base::beg;
}

constexpr std::ios_base::openmode bothSides =
    std::ios_base::in | std::ios_base::out;

// The position of a side, as a 32-bit offset (-1 when the buffer cannot
// tell).
std::int32_t tell(std::streambuf* buffer, std::ios_base::openmode side) {
  const auto pos = buffer->pubseekoff(0, std::ios_base::cur, side);
  return static_cast<std::int32_t>(static_cast<std::streamoff>(pos));
}

// Moves both sides. A move relative to the current position is made
// absolute first: memory buffers refuse relative moves of both sides.
void seek(std::streambuf* buffer, std::int32_t offset, int direction,
          std::ios_base::openmode side) {
  if (direction == sdCurrent) {
    const std::int32_t here = tell(buffer, side);
    if (here < 0) return;
    buffer->pubseekoff(std::streamoff{here} + offset, std::ios_base::beg,
                       bothSides);
    return;
  }
  buffer->pubseekoff(offset, seekDirection(direction), bothSides);
}

// The complete object of a persistent part, and back.
void* completeObject(TPersistent* part, const TClassEntry& entry) {
  return reinterpret_cast<char*>(part) - entry.baseOffset;
}

TPersistent* persistentPart(void* complete, const TClassEntry& entry) {
  return reinterpret_cast<TPersistent*>(static_cast<char*>(complete) +
                                        entry.baseOffset);
}

// An object the reader made for a record: freed again, through its other
// base, when the rest of the record turns out damaged and the check that
// finds it throws instead of ending the process.
class TMadeObject {
 public:
  explicit TMadeObject(TPersistent* part) : made(part) {}
  ~TMadeObject() {
    if (made != nullptr) delete dynamic_cast<TDisposable*>(made);
  }
  TMadeObject(const TMadeObject&) = delete;
  TMadeObject& operator=(const TMadeObject&) = delete;
  void keep() { made = nullptr; }

 private:
  TPersistent* made;
};

}  // namespace

TObjStreamBase::TObjStreamBase(std::streambuf* buffer) {
  attachBuffer(buffer);
}

void TObjStreamBase::fatal(int) {
  abortProcess(3);
}

void TObjStreamBase::fatal(int, const void*) {
  abortProcess(3);
}

// ---- identity tables

TWrittenTable::TWrittenTable() : TPtrCollection(5, 5) {}

TWrittenTable::~TWrittenTable() {
  destroyAll();
}

std::int32_t TWrittenTable::remember(const void* identity) {
  auto* entry = new (std::nothrow) TWrittenEntry{identity, curId};
  if (entry == nullptr) collectionError(1);
  addItem(entry);
  return curId++;
}

std::int32_t TWrittenTable::lookupIndex(const void* identity) {
  std::int32_t index = 0;
  if (!locate(identity, index)) return -1;
  return static_cast<TWrittenEntry*>(slots[index])->index;
}

void TWrittenTable::reset() {
  destroyAll();
  curId = 0;
}

const void* TWrittenTable::keyFor(void* item) {
  return static_cast<TWrittenEntry*>(item)->identity;
}

int TWrittenTable::compareKeys(const void* key1, const void* key2) {
  const auto x = reinterpret_cast<std::uintptr_t>(key1);
  const auto y = reinterpret_cast<std::uintptr_t>(key2);
  return x < y ? -1 : x > y ? 1 : 0;
}

void TWrittenTable::disposeItem(void* item) {
  delete static_cast<TWrittenEntry*>(item);
}

TReadTable::TReadTable() : TPtrCollection(5, 5) {}

void TReadTable::remember(void* object) {
  const std::int32_t loc = addItem(object);
  check(loc == curId++, "loc == curId++");
}

void TReadTable::reset() {
  detachAll();
  curId = 0;
}

// ---- reader

TObjReader::TObjReader(std::streambuf* buffer) {
  attachBuffer(buffer);
}

TObjReader::~TObjReader() {
  loaded.ownsItems = false;
  loaded.dispose();
}

TObjReader& TObjReader::getBlock(void* destination, std::size_t n) {
  auto* bytes = static_cast<char*>(destination);
  std::size_t got = 0;
  while (got < n) {
    const std::streamsize part =
        sbuf->sgetn(bytes + got, static_cast<std::streamsize>(n - got));
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  std::memset(bytes + got, 0, n - got);
  return *this;
}

char* TObjReader::getString(char* destination, std::size_t size) {
  check(destination != nullptr, "buf != 0");
  const std::size_t length = getByte();
  if (size == 0 || length > size - 1) return nullptr;
  getBlock(destination, length);
  destination[length] = '\0';
  return destination;
}

char* TObjReader::getNewString() {
  const std::size_t length = getByte();
  if (length == 0xFF) return nullptr;
  char* text = new (std::nothrow) char[length + 1];
  if (text == nullptr) return nullptr;
  getBlock(text, length);
  text[length] = '\0';
  return text;
}

void* TObjReader::getPointer() {
  const std::uint8_t tag = getByte();
  if (tag == tagNull) return nullptr;
  if (tag == tagBackRef) {
    const std::int32_t index = get16();
    // A damaged stream, not a programming error: reported like the others.
    check(index < loaded.itemCount, "index < loaded.itemCount");
    void* t = loaded.objectAt(index);
    check(t != nullptr, "t != 0");
    return t;
  }
  check(tag == tagNewObject, "tag == tagNewObject");
  const TClassEntry* entry = openRecord();
  void* object = loadObject(*entry, nullptr);
  TMadeObject guard(persistentPart(object, *entry));
  closeRecord();
  guard.keep();
  return object;
}

void* TObjReader::getObject(TPersistent& object) {
  const TClassEntry* entry = openRecord();
  void* complete = loadObject(*entry, &object);
  closeRecord();
  return complete;
}

const TClassEntry* TObjReader::openRecord() {
  const std::uint8_t ch = getByte();
  check(ch == '[', "ch == '['");
  char name[classNameSize];
  check(getString(name, sizeof name) != nullptr, "name != 0");
  const TClassEntry* entry = TClassRegistry::instance().findClass(name);
  check(entry != nullptr, "entry != 0");
  return entry;
}

void* TObjReader::loadObject(const TClassEntry& entry, TPersistent* target) {
  const bool made = target == nullptr;
  if (made) target = entry.factory();
  // Only an exhausted allocator gets here without an object.
  check(target != nullptr, "target != 0");
  TMadeObject guard(made ? target : nullptr);
  loaded.remember(completeObject(target, entry));
  void* complete = target->loadFields(*this);
  guard.keep();
  return complete;
}

void TObjReader::closeRecord() {
  const std::uint8_t ch = getByte();
  check(ch == ']', "ch == ']'");
}

std::int32_t TObjReader::tellGet() {
  return tell(sbuf, std::ios_base::in);
}

TObjReader& TObjReader::seekGet(std::int32_t position) {
  return seekGet(position, sdBegin);
}

TObjReader& TObjReader::seekGet(std::int32_t offset, int direction) {
  loaded.reset();
  seek(sbuf, offset, direction, std::ios_base::in);
  return *this;
}

std::int64_t TObjReader::bytesRemaining() {
  if (auto* file = dynamic_cast<TFileBuffer*>(sbuf)) {
    return file->bytesRemaining();
  }
  // A memory buffer holds all its remaining input in its get area.
  const std::streamsize available = sbuf->in_avail();
  return available < 0 ? 0 : available;
}

// ---- writer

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
  written.remember(&object);
  object.storeFields(*this);
}

void TObjWriter::endRecord() {
  putByte(']');
}

std::int32_t TObjWriter::tellPut() {
  return tell(sbuf, std::ios_base::out);
}

TObjWriter& TObjWriter::seekPut(std::int32_t position) {
  return seekPut(position, sdBegin);
}

TObjWriter& TObjWriter::seekPut(std::int32_t offset, int direction) {
  written.reset();
  seek(sbuf, offset, direction, std::ios_base::out);
  return *this;
}

TObjWriter& TObjWriter::flushBuffer() {
  sbuf->pubsync();
  return *this;
}

TObjReadWriter::TObjReadWriter(std::streambuf* buffer) {
  attachBuffer(buffer);
}
