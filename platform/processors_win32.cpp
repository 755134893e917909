#include "platform/processors.h"

#include <windows.h>

#include <bit>
#include <thread>

unsigned usableProcessors() {
  DWORD_PTR process = 0;
  DWORD_PTR system = 0;
  if (GetProcessAffinityMask(GetCurrentProcess(), &process, &system) != 0) {
    const int count = std::popcount(static_cast<std::uint64_t>(process));
    if (count > 0) return static_cast<unsigned>(count);
  }
  // Spread over several processor groups, or no answer: the machine's count.
  const unsigned machine = std::thread::hardware_concurrency();
  return machine > 0 ? machine : 1;
}
