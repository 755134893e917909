/*
 * Makes the sorted collection streamable: loading and storing both run TCollection's part first
 * and then handle allowDuplicates, an order the two must share.
 */
#include "containers/sorted_collection.h"

#include "objstream/object_reader.h"
#include "objstream/object_writer.h"

// TPtrCollection is a virtual base, so this initializer builds it and the one inside
// TSortedPtrCollection's constructor is skipped.
TSortedCollection::TSortedCollection(std::int32_t initialCapacity,
                                     std::int32_t growthStep)
    : TPtrCollection(initialCapacity, growthStep),
      TSortedPtrCollection(initialCapacity, growthStep),
      TCollection(initialCapacity, growthStep) {}

const char* TSortedCollection::className() const {
  return "TSortedCollection";
}

void* TSortedCollection::loadFields(TObjReader& reader) {
  void* complete = TCollection::loadFields(reader);
  // A stored 256 loads as false, since its lowest byte is 0.
  allowDuplicates = (reader.get32() & 0xFF) != 0;
  return complete;
}

void TSortedCollection::storeFields(TObjWriter& writer) {
  TCollection::storeFields(writer);
  writer.put32(allowDuplicates ? 1 : 0);
}
