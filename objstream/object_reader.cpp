#include "objstream/object_reader.h"

#include <cstring>
#include <new>

#include "containers/disposable.h"
#include "objstream/damage_report.h"

namespace {

// The longest class name a record may carry, and the reader's buffer.
constexpr std::size_t classNameSize = 128;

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

TObjReader::TObjReader(std::streambuf* buffer) {
  attachBuffer(buffer);
}

TObjReader::~TObjReader() {
  loaded.ownsItems = false;
  loaded.dispose();
}

TObjReader& TObjReader::getBlock(void* destination, std::size_t n) {
  getAll(destination, n);
  return *this;
}

bool TObjReader::getAll(void* destination, std::size_t n) {
  auto* bytes = static_cast<char*>(destination);
  std::size_t got = 0;
  while (got < n) {
    const std::streamsize part =
        sbuf->sgetn(bytes + got, static_cast<std::streamsize>(n - got));
    if (part <= 0) break;
    got += static_cast<std::size_t>(part);
  }
  std::memset(bytes + got, 0, n - got);
  return got == n;
}

char* TObjReader::getString(char* destination, std::size_t size) {
  checkStream(destination != nullptr, "buf != 0");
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
    // An index the table does not hold is the table's collection error.
    void* t = loaded.objectAt(get16());
    checkStream(t != nullptr, "t != 0");
    return t;
  }
  checkStream(tag == tagNewObject, "tag == tagNewObject");
  return loadNewObject(*openRecord());
}

void* TObjReader::loadNewObject(const TClassEntry& entry) {
  void* object = loadObject(entry, nullptr);
  TMadeObject guard(persistentPart(object, entry));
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
  checkStream(ch == '[', "ch == '['");
  char name[classNameSize];
  checkStream(getString(name, sizeof name) != nullptr, "name != 0");
  const TClassEntry* entry = TClassRegistry::instance().findClass(name);
  checkStream(entry != nullptr, "entry != 0");
  return entry;
}

void* TObjReader::loadObject(const TClassEntry& entry, TPersistent* target) {
  const bool made = target == nullptr;
  if (made) target = entry.factory();
  // Only an exhausted allocator gets here without an object.
  checkStream(target != nullptr, "target != 0");
  TMadeObject guard(made ? target : nullptr);
  loaded.remember(completeObject(target, entry));
  void* complete = target->loadFields(*this);
  guard.keep();
  return complete;
}

void TObjReader::closeRecord() {
  const std::uint8_t ch = getByte();
  checkStream(ch == ']', "ch == ']'");
}

std::int32_t TObjReader::tellGet() {
  return tellSide(std::ios_base::in);
}

TObjReader& TObjReader::seekGet(std::int32_t position) {
  return seekGet(position, sdBegin);
}

TObjReader& TObjReader::seekGet(std::int32_t offset, int direction) {
  loaded.reset();
  seekSides(offset, direction, std::ios_base::in);
  return *this;
}

std::int64_t TObjReader::bytesRemaining() {
  const std::streamsize available = sbuf->in_avail();
  if (available < 0) return 0;  // the buffer knows that nothing is left
  return available == 0 ? -1 : available;
}
