/*
 * Keeps the persistent classes in one sorted collection that entries join from their own
 * constructors. The collection orders and finds them by name through keyFor and compareKeys.
 */
#include "objstream/class_registry.h"

TClassEntry::TClassEntry(const char* className, TPersistentFactory createFn,
                         std::int32_t persistentOffset)
    : name(className), factory(createFn), baseOffset(persistentOffset) {
  // Comes after the fields are set, as the registry sorts by name. It keeps a pointer, so the
  // entry must stay alive.
  TClassRegistry::instance().registerClass(*this);
}

TClassRegistry::TClassRegistry() : TPtrCollection(5, 5) {}

TClassRegistry& TClassRegistry::instance() {
  // A pointer with constant initialisation: valid before any dynamic
  // initialiser runs, so the first registration can create the registry.
  static TClassRegistry* registry = nullptr;
  if (registry == nullptr) registry = new TClassRegistry();
  return *registry;
}

void TClassRegistry::registerClass(const TClassEntry& entry) {
  addItem(const_cast<TClassEntry*>(&entry));
}

const TClassEntry* TClassRegistry::findClass(const char* className) {
  std::int32_t index = 0;
  // index is the entry's slot only when locate succeeds.
  if (!locate(className, index)) return nullptr;
  return static_cast<const TClassEntry*>(slots[index]);
}

const void* TClassRegistry::keyFor(void* item) {
  return static_cast<const TClassEntry*>(item)->name;
}

int TClassRegistry::compareKeys(const void* key1, const void* key2) {
  const auto* s1 = static_cast<const unsigned char*>(key1);
  const auto* s2 = static_cast<const unsigned char*>(key2);
  while (*s1 == *s2 && *s2 != 0) {
    ++s1;
    ++s2;
  }
  // "A" sorts before "AB", as 0 - 66 is negative; unsigned bytes put 0x80 after 'z'.
  return *s1 - *s2;
}
