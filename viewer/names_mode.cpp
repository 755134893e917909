/*
 * Filters the session's symbol names down to single words and prints them.
 */
#include "viewer/names_mode.h"

#include <algorithm>
#include <cstdio>

namespace {

bool isWord(const std::string& name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), [](char c) {
    // As a signed char, bytes from 0x80 up would be negative and count as controls; unsigned, they
    // pass.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= ' ' || byte == 0x7F;
  });
}

}  // namespace

int runNames(const TViewSession& session) {
  const TSymbolFile* file = session.symbols();
  if (file == nullptr) return 0;
  for (const TSymbol& symbol : file->symbols()) {
    if (isWord(symbol.name)) std::printf("%s\n", symbol.name.c_str());
  }
  return 0;
}
