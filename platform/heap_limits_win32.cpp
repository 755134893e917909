#include "platform/heap_limits.h"

// The system heap returns large blocks by itself.
void returnLargeBlocksAtOnce() {}
