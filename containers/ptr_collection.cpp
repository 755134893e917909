/*
 * Keeps untyped pointers in order in one array, of which the first itemCount slots are in use.
 * Insertions pass through insertAt, which asks setCapacity for more slots when the array is full;
 * removing by index or by pointer ends in removeAt, which leaves the capacity alone. Indexes are
 * checked before entries move. Items are freed through disposeItem alone, so overriding it changes
 * how every item is freed.
 */
#include "containers/ptr_collection.h"

#include <algorithm>
#include <new>

TPtrCollection::TPtrCollection(std::int32_t initialCapacity,
                               std::int32_t growthStep) {
  growStep = growthStep;
  // During construction this runs this class's setCapacity, even if a derived class overrides it.
  setCapacity(initialCapacity);
}

TPtrCollection::~TPtrCollection() {
  delete[] slots;
}

void TPtrCollection::dispose() {
  if (ownsItems) {
    destroyAll();
  } else {
    detachAll();
  }
  // The items must be forgotten first, because setCapacity never goes below itemCount; at 0 it
  // frees the array.
  setCapacity(0);
  TDisposable::dispose();
}

std::int32_t TPtrCollection::positionOf(void* item) {
  for (std::int32_t i = 0; i < itemCount; ++i) {
    if (slots[i] == item) return i;
  }
  collectionError(1);
}

std::int32_t TPtrCollection::addItem(void* item) {
  const std::int32_t index = itemCount;
  insertAt(index, item);
  return index;
}

void TPtrCollection::setCapacity(std::int32_t n) {
  // With 3 items, a request for 1 gives 3, and one for 20000 gives 16380.
  n = std::min(std::max(n, itemCount), collectionCapacityLimit);
  if (n == capacity) return;
  void** grown = nullptr;
  if (n > 0) {
    // Allocated before the old array is deleted, so that a failure leaves the collection
    // unchanged.
    grown = new (std::nothrow) void*[static_cast<std::size_t>(n)];
    // Running out of memory is not survivable for a collection.
    if (grown == nullptr) collectionOutOfMemory();
    if (slots != nullptr) std::copy_n(slots, itemCount, grown);
  }
  delete[] slots;
  slots = grown;
  capacity = n;
}

void TPtrCollection::disposeItem(void* item) {
  if (item != nullptr) ::operator delete(item);
}

void* TPtrCollection::itemAt(std::int32_t index) const {
  if (index < 0 || index >= itemCount) collectionError(1);
  return slots[index];
}

void TPtrCollection::insertAt(std::int32_t index, void* item) {
  if (index < 0 || index > itemCount) collectionError(1);
  if (itemCount == capacity) {
    // Widened so that a huge step cannot overflow; setCapacity clamps it.
    const std::int64_t wanted = std::int64_t{itemCount} + growStep;
    setCapacity(static_cast<std::int32_t>(
        std::min<std::int64_t>(wanted, collectionCapacityLimit)));
  }
  // A full array that could not grow (the limit, or a step of 0).
  if (itemCount == capacity) collectionError(1);
  // Copied from the last entry down, because the ranges overlap: inserting X at 1 into A B C gives
  // A X B C.
  std::copy_backward(slots + index, slots + itemCount, slots + itemCount + 1);
  slots[index] = item;
  ++itemCount;
}

void TPtrCollection::removeAt(std::int32_t index) {
  if (index < 0 || index >= itemCount) collectionError(1);
  std::copy(slots + index + 1, slots + itemCount, slots + index);
  --itemCount;
}

void TPtrCollection::destroyAt(std::int32_t index) {
  // Fetched first, since removeAt overwrites this slot with the next entry.
  void* item = itemAt(index);
  removeAt(index);
  disposeItem(item);
}

void TPtrCollection::replaceAt(std::int32_t index, void* item) {
  if (index < 0 || index >= itemCount) collectionError(1);
  slots[index] = item;
}

void TPtrCollection::removeItem(void* item) {
  removeAt(positionOf(item));
}

void TPtrCollection::destroyItem(void* item) {
  // An absent item ends in an error here, before anything is freed.
  removeItem(item);
  disposeItem(item);
}

void TPtrCollection::detachAll() {
  itemCount = 0;
}

void TPtrCollection::destroyAll() {
  for (std::int32_t i = 0; i < itemCount; ++i) disposeItem(itemAt(i));
  itemCount = 0;
}

void TPtrCollection::visitAll(TVisitFunction fn, void* arg) {
  // itemCount is read again for every item: fn may change the collection.
  for (std::int32_t i = 0; i < itemCount; ++i) fn(slots[i], arg);
}

void* TPtrCollection::findFirst(TPredicate test, void* arg) {
  for (std::int32_t i = 0; i < itemCount; ++i) {
    if (test(slots[i], arg)) return slots[i];
  }
  return nullptr;
}

void* TPtrCollection::findLast(TPredicate test, void* arg) {
  for (std::int32_t i = itemCount - 1; i >= 0; --i) {
    if (test(slots[i], arg)) return slots[i];
  }
  return nullptr;
}

void TPtrCollection::compact() {
  // Moves the other entries down in order: A, null, B becomes A, B with a count of 2, and the
  // capacity stays.
  void** end = std::remove(slots, slots + itemCount, nullptr);
  itemCount = static_cast<std::int32_t>(end - slots);
}
