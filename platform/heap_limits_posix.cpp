#include "platform/heap_limits.h"

#include <malloc.h>

void returnLargeBlocksAtOnce() {
  // Set once, the limits no longer rise with the largest block freed.
  constexpr int largeBlock = 128 * 1024;
  mallopt(M_MMAP_THRESHOLD, largeBlock);
  mallopt(M_TRIM_THRESHOLD, largeBlock);
}
