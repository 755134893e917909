#pragma once

#include <cstdint>

#include "containers/ptr_collection.h"
#include "objstream/persistent.h"

// A pointer collection that an object stream can write and read. Its
// fields, in the order written (32-bit little-endian integers):
//   itemCount, capacity, growStep, then each item through storeItem.
// Loading keeps growStep, sizes the slot array to exactly itemCount and
// reads each item through loadItem. A derived class supplies the two item
// hooks (and registers itself to be written through pointers).
class TCollection : public virtual TPtrCollection, public TPersistent {
 public:
  // Empty, for objects about to be read from a stream.
  TCollection() = default;
  // growStep = growthStep, then setCapacity(initialCapacity).
  TCollection(std::int32_t initialCapacity, std::int32_t growthStep);

  // "TCollection".
  const char* className() const override;
  // Reads the sizes and the items; a stored count outside 0 to the
  // capacity limit is a collection error. The old items are forgotten.
  void* loadFields(TObjReader& reader) override;
  // Writes the sizes and the items.
  void storeFields(TObjWriter& writer) override;
  // Reads one item and returns it.
  virtual void* loadItem(TObjReader& reader) = 0;
  // Writes one item.
  virtual void storeItem(TObjWriter& writer, void* item) = 0;
};
