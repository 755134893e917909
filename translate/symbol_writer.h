#pragma once

#include <cstdio>

#include "translate/name_table.h"

// Where the lines of the symbol file go, and how many have been written.
struct TSymbolListing {
  std::FILE* file;
  int linesWritten = 0;
};

// Writes the symbol include file from the name table: "const", then one
// "  hc<name> = <context>" line per defined name in table order, separated
// by "," and ended by ";", each line ending in CR LF. Warns once per name
// that was referenced but never defined. When no name is defined the file
// stays empty.
void writeSymbols(std::FILE* symbols);

// Writes the line of a defined entry (after "const" or the separator that
// precedes it), or warns about an undefined one.
void writeSymbolEntry(const TNameEntry& entry, TSymbolListing& listing);
