/*
 * Copies characters until the source ends or one slot is left for the terminator.
 */
#include "util/copy_limited.h"

void copyLimited(char* destination, const char* source, std::size_t capacity) {
  if (capacity == 0) return;
  std::size_t count = 0;
  while (count + 1 < capacity && source[count] != '\0') {
    destination[count] = source[count];
    ++count;
  }
  destination[count] = '\0';
}
