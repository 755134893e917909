#include "platform/processors.h"

#include <sched.h>

#include <thread>

unsigned usableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return static_cast<unsigned>(count);
  }
  // More processors than the set holds, or no answer: the machine's count.
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}
