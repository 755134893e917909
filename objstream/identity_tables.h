#pragma once

#include <cstdint>

#include "containers/ptr_collection.h"
#include "containers/sorted_ptr_collection.h"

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
  // The object with the index; an index the table does not hold is a
  // collection error.
  void* objectAt(std::int32_t index) const { return itemAt(index); }
  // Forgets every object; numbering restarts at 0.
  void reset();

  std::int32_t curId = 0;  // the index the next object receives
};
