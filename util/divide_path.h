#pragma once

#include <cstddef>

// Capacities, terminator included, of the buffers that dividePath fills.
constexpr std::size_t driveCapacity = 3;
constexpr std::size_t pathPartCapacity = 256;

// Splits a file name into drive, directory, name and extension, on the text
// alone. Each output is a buffer of the capacity above, or null when the part
// is not wanted; every supplied output is written and terminated. Both "/" and
// "\" separate directories; a drive is one character and ":" at the start.
// A part longer than its capacity is cut, without shifting the later parts.
//   "C:NAME"      => "C:", "",         "NAME", ""
//   "A:\DIR\SUB\" => "A:", "\DIR\SUB\", "",    ""
//   "dir.d\file"  => "",   "dir.d\",   "file", ""
//   "x/y\z.h"     => "",   "x/y\",     "z",    ".h"
//   "a.b.c"       => "",   "",         "a.b",  ".c"
//   ".hlp"        => "",   "",         ".hlp", ""
//   "..x"         => "",   "",         ".",    ".x"
//   "name."       => "",   "",         "name", "."
//   "ab:c"        => "",   "",         "ab:c", ""
void dividePath(const char* path, char* drive, char* directory, char* name,
                char* extension);
