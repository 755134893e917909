#pragma once

#include <cstdint>

#include "containers/collection_endings.h"
#include "containers/disposable.h"

// The largest capacity a collection can have.
inline constexpr std::int32_t collectionCapacityLimit = 16380;

// A growable, contiguous array of untyped item pointers. It never copies,
// compares or interprets its items; it frees them only in dispose() and only
// when ownsItems is set. Bad indexes and absent items are collection errors.
class TPtrCollection : public TDisposable {
 public:
  using TVisitFunction = void (*)(void* item, void* arg);
  using TPredicate = bool (*)(void* item, void* arg);

  // No slots, nothing allocated: for objects about to be read from a stream.
  TPtrCollection() = default;
  // growStep = growthStep, then setCapacity(initialCapacity).
  TPtrCollection(std::int32_t initialCapacity, std::int32_t growthStep);
  // Releases the slot array; never touches the items.
  ~TPtrCollection() override;
  TPtrCollection(const TPtrCollection&) = delete;
  TPtrCollection& operator=(const TPtrCollection&) = delete;

  // destroyAll() when ownsItems, else detachAll(); then setCapacity(0).
  void dispose() override;
  // Index of the first entry that is this very pointer; error when absent.
  virtual std::int32_t positionOf(void* item);
  // Appends the item; returns the index it received.
  virtual std::int32_t addItem(void* item);
  // Resizes the slot array to n entries, clamped to [itemCount, limit].
  virtual void setCapacity(std::int32_t n);
  // Frees one item: releases its memory without running a destructor
  // (the item must come from plain operator new); null is ignored.
  virtual void disposeItem(void* item);

  // The item at the index; error unless 0 <= index < itemCount.
  void* itemAt(std::int32_t index) const;
  // Inserts before the entry at the index; error unless 0 <= index <=
  // itemCount, or when the array is full and cannot grow.
  void insertAt(std::int32_t index, void* item);
  // Removes the entry at the index without freeing the item.
  void removeAt(std::int32_t index);
  // Removes the entry at the index and frees its item with disposeItem.
  void destroyAt(std::int32_t index);
  // Overwrites the entry at the index; the old item is neither freed nor
  // returned.
  void replaceAt(std::int32_t index, void* item);
  // removeAt(positionOf(item)); the item is not freed.
  void removeItem(void* item);
  // removeItem(item), then disposeItem(item).
  void destroyItem(void* item);
  // Forgets every item; the slot array stays.
  void detachAll();
  // Frees every item with disposeItem, then forgets them.
  void destroyAll();
  // Calls fn(item, arg) for each item from index 0 up.
  void visitAll(TVisitFunction fn, void* arg);
  // The first item from index 0 up for which test(item, arg) holds, or null.
  void* findFirst(TPredicate test, void* arg);
  // The first item from the last index down for which test(item, arg)
  // holds, or null.
  void* findLast(TPredicate test, void* arg);
  // Removes the null entries, keeping the order of the others.
  void compact();

  // Read them freely; only ownsItems is meant to be set from outside.
  void** slots = nullptr;      // capacity entries; null when capacity is 0
  std::int32_t itemCount = 0;  // entries in use
  std::int32_t capacity = 0;   // entries allocated
  std::int32_t growStep = 0;   // entries added when an insertion is full
  bool ownsItems = true;       // dispose() frees the items
};
