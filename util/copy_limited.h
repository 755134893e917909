#pragma once

#include <cstddef>

// Copies `source` into `destination`, which holds `capacity` characters with
// the terminator: at most capacity - 1 characters are copied and the result
// is always terminated. A longer source is cut; capacity 0 writes nothing.
void copyLimited(char* destination, const char* source, std::size_t capacity);
