/*
 * Writes a pointer collection to an object stream and reads it back, the three sizes first and
 * then the items through the hooks of the derived class.
 */
#include "containers/collection.h"

#include "objstream/object_reader.h"
#include "objstream/object_writer.h"

TCollection::TCollection(std::int32_t initialCapacity,
                         std::int32_t growthStep) {
  growStep = growthStep;
  setCapacity(initialCapacity);
}

const char* TCollection::className() const {
  return "TCollection";
}

void* TCollection::loadFields(TObjReader& reader) {
  const auto count = static_cast<std::int32_t>(reader.get32());
  reader.get32();  // the stored capacity: loading sizes the array exactly
  growStep = static_cast<std::int32_t>(reader.get32());
  if (count < 0 || count > collectionCapacityLimit) collectionError(1);
  // Zeroed before setCapacity, which does not go below itemCount and would otherwise keep room for
  // the old items.
  itemCount = 0;
  setCapacity(count);
  for (std::int32_t i = 0; i < count; ++i) {
    slots[i] = loadItem(reader);
    // Raised item by item, so a loadItem that throws leaves only loaded slots counted.
    itemCount = i + 1;
  }
  // Gives the address of the complete object, which can differ from `this` in a class with several
  // bases.
  return dynamic_cast<void*>(this);
}

void TCollection::storeFields(TObjWriter& writer) {
  writer.put32(static_cast<std::uint32_t>(itemCount));
  writer.put32(static_cast<std::uint32_t>(capacity));
  writer.put32(static_cast<std::uint32_t>(growStep));
  for (std::int32_t i = 0; i < itemCount; ++i) storeItem(writer, slots[i]);
}
