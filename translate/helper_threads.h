#pragma once

#include <cstdint>

// Sources smaller than this are compiled without the threads that read the
// source ahead and write the help file behind: starting and ending one
// takes longer than it saves there.
inline constexpr std::int64_t helperThreadMinimum = std::int64_t{1024} * 1024;

// Whether a compile of a source of `size` bytes (-1: not known) starts the
// threads that read and write for it: when the source is large enough and
// the process may use more than one processor, since on one they would
// only take turns with the compile.
bool helperThreadsPay(std::int64_t size);
