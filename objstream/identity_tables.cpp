/*
 * Gives objects matching numbers on both sides of a stream: the writer's table maps an address to
 * an index, the reader's an index to an object. Both count from 0, so they agree only while
 * records are numbered in the same order.
 */
#include "objstream/identity_tables.h"

#include <new>

#include "objstream/damage_report.h"

TWrittenTable::TWrittenTable() : TPtrCollection(5, 5) {}

TWrittenTable::~TWrittenTable() {
  // Done here because a base destructor could no longer reach this class's disposeItem.
  destroyAll();
}

std::int32_t TWrittenTable::remember(const void* identity) {
  auto* entry = new (std::nothrow) TWrittenEntry{identity, curId};
  if (entry == nullptr) collectionOutOfMemory();
  // An object already in the table keeps its entry; the new one is not
  // taken.
  if (static_cast<TWrittenEntry*>(slots[addItem(entry)]) != entry) delete entry;
  // Advances even for a duplicate, as the reader's count does for each record it loads.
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
  // Integers give unrelated addresses a defined order.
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
  checkStream(loc == curId++, "loc == curId++");
}

void TReadTable::reset() {
  // Detaches without deleting, since the objects belong to their receivers.
  detachAll();
  curId = 0;
}
