#pragma once

#include <cstdint>

// Sources smaller than this are compiled without the threads that read the
// source ahead and write the help file behind: starting and ending them
// took longer than they saved there. Side by side on four busy cores, the
// compile with them took 1.44 times as long as without for 1 MB, 1.09 to
// 1.21 for 4 MB, 0.95 for 8 MB and 0.94 to 1.00 for 16 MB.
inline constexpr std::int64_t helperThreadMinimum = std::int64_t{6} << 20;

// Whether a compile of a source of `size` bytes (-1: not known) starts the
// threads that read and write for it: when the source is large enough and
// the process may use more than one processor, since on one they would
// only take turns with the compile.
bool helperThreadsPay(std::int64_t size);
