#pragma once

#include <cstddef>

// A single-byte code page: its name, other names it is known by (separated
// by blanks) and the characters of its bytes 0x80 to 0xFF.
struct TCodePage {
  const char* name;
  const char* aliases;
  const char16_t* upper;
};

extern const TCodePage codePages[];
extern const std::size_t codePageCount;
