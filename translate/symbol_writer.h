#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "translate/name_table.h"

// What the symbol file is written as.
enum class TSymbolStyle {
  constList,  // "const", then "  hc<name> = <context>" lines
  cHeader,    // a C and C++ header: an include guard around an enum
};

// Where the lines of the symbol file go, and how many have been written.
struct TSymbolListing {
  std::FILE* file;
  int linesWritten = 0;
  std::string line;  // the line being written, kept for its room
};

// Writes the symbol include file from the name table, each line ending in
// CR LF; warns once per name that was referenced but never defined. The
// list form: "const", then one "  hc<name> = <context>" line per defined
// name in table order, separated by "," and ended by ";"; when no name is
// defined the file stays empty. The c form: the same constants in the same
// order as an enum, inside an include guard; without names only the guard.
void writeSymbols(std::FILE* symbols);

// Writes the line of a defined entry (after the lines that precede it), or
// warns about an undefined one.
void writeSymbolEntry(const TNameEntry& entry, TSymbolListing& listing);

// True when "hc" + name is an identifier in C and C++.
bool makesIdentifier(std::string_view name);

// The include guard of a symbol file, from its base name:
//   "out/guide.h" => "KORU_GUIDE_H", "my-help.h" => "KORU_MY_HELP_H",
//   "1st.inc" => "KORU_1ST_H"
std::string includeGuardFor(std::string_view fileName);
