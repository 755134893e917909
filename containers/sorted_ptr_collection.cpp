/*
 * Keeps item pointers in key order by a binary search, which addItem uses to find the insertion
 * place and positionOf to find an item, so the key of a stored item must not change.
 */
#include "containers/sorted_ptr_collection.h"

TSortedPtrCollection::TSortedPtrCollection(std::int32_t initialCapacity,
                                           std::int32_t growthStep)
    : TPtrCollection(initialCapacity, growthStep) {}

bool TSortedPtrCollection::locate(const void* key, std::int32_t& index) {
  std::int32_t low = 0;
  std::int32_t high = itemCount - 1;
  bool found = false;
  while (low <= high) {
    const std::int32_t middle = low + (high - low) / 2;
    const int c = compareKeys(keyFor(slots[middle]), key);
    if (c < 0) {
      low = middle + 1;
      continue;
    }
    high = middle - 1;
    if (c == 0) {
      found = true;
      // Without duplicates the first match is the answer; with them the
      // search goes on to the left for the leftmost equal key.
      if (!allowDuplicates) low = middle;
    }
  }
  // low is now the first position whose key is not less than the one sought, from 0 to itemCount.
  // In 10, 20, 30 the key 15 is compared with 20, then 10, and gives 1.
  index = low;
  return found;
}

const void* TSortedPtrCollection::keyFor(void* item) {
  return item;
}

std::int32_t TSortedPtrCollection::positionOf(void* item) {
  std::int32_t index = 0;
  if (!locate(keyFor(item), index)) return -1;
  // Equal items stand together from index on, so the scan compares pointers; one not stored is
  // sought to the end of the list.
  if (allowDuplicates) {
    while (index < itemCount && slots[index] != item) ++index;
  }
  return index < itemCount ? index : -1;
}

std::int32_t TSortedPtrCollection::addItem(void* item) {
  std::int32_t index = 0;
  if (!locate(keyFor(item), index) || allowDuplicates) insertAt(index, item);
  return index;
}
