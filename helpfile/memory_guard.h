#pragma once

// Inside the reading interface: every public call runs its work through
// guardMemory, so that running out of memory reaches the caller as the
// interface's one error type, like every other failure.

#include <new>
#include <string>

#include "helpfile/help_reader.h"

// What a failed allocation is reported as.
inline constexpr const char* outOfMemoryText = "not enough memory";

// Runs the call; a failed allocation in it becomes a THelpError about the
// file (empty when there is none) that says what was being done.
template <class Call>
auto guardMemory(const std::string& file, const char* doing, Call call)
    -> decltype(call()) {
  try {
    return call();
  } catch (const std::bad_alloc&) {
    // What the call built is freed by now, so the message has room.
    throw THelpError(file, -1, std::string(outOfMemoryText) + " to " + doing);
  }
}
