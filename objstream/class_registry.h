#pragma once

#include <cstdint>

#include "containers/sorted_ptr_collection.h"
#include "objstream/persistent.h"

// Makes a new instance whose fields are about to be loaded and returns its
// persistent part, or null when memory runs out.
using TPersistentFactory = TPersistent* (*)();

// What the registry knows of one persistent class. Built as a static
// object, one per class; its constructor registers it.
class TClassEntry {
 public:
  // Stores the fields (the name is not copied) and registers the entry.
  TClassEntry(const char* className, TPersistentFactory createFn,
              std::int32_t persistentOffset);
  TClassEntry(const TClassEntry&) = delete;
  TClassEntry& operator=(const TClassEntry&) = delete;

  const char* name;            // the class name, byte for byte
  TPersistentFactory factory;  // the class's createEmpty
  // Address of the TPersistent part minus address of the complete object.
  std::int32_t baseOffset;
};

// The program's persistent classes, sorted by name (bytewise, unsigned,
// case-sensitive). A second registration of a name is ignored.
class TClassRegistry : public TSortedPtrCollection {
 public:
  // An empty registry; the program uses only instance().
  TClassRegistry();

  // The one registry, created on first use, so that registrations work
  // whatever order static objects are initialised in. Never destroyed.
  static TClassRegistry& instance();

  // Inserts the entry at its sorted place unless its name is registered.
  void registerClass(const TClassEntry& entry);
  // The entry registered under the name, or null.
  const TClassEntry* findClass(const char* className);

  const void* keyFor(void* item) override;
  int compareKeys(const void* key1, const void* key2) override;
};

// Returns the base offset of class T, measured on a real instance: it makes
// one, converts between the complete object and its TPersistent part
// (exact under multiple inheritance) and lets it go again. Needs no memory
// of its own, so it cannot fail while static objects are initialised.
// Meant for the initialiser of T's static TClassEntry.
template <class T>
std::int32_t persistentBaseOffset() {
  T object;
  const TPersistent* part = &object;
  const auto offset = reinterpret_cast<std::uintptr_t>(part) -
                      reinterpret_cast<std::uintptr_t>(&object);
  return static_cast<std::int32_t>(offset);
}
