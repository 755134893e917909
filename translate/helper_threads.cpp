/*
 * Weighs source size and processor count; an unknown, negative size counts as large.
 */
#include "translate/helper_threads.h"

#include "platform/processors.h"

bool helperThreadsPay(std::int64_t size) {
  return (size < 0 || size >= helperThreadMinimum) && usableProcessors() > 1;
}
