#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

class TNameTable;
struct TNameEntry;

// The Damerau-Levenshtein distance of the two names (insertions, deletions,
// substitutions and swaps of two neighbouring bytes, each counting 1), or
// `most` + 1 when it is larger than `most`.
std::size_t nameDistance(std::string_view a, std::string_view b,
                         std::size_t most);

// Whether `defined` may be what `wanted` meant: the same ignoring ASCII
// case, the same ignoring blanks, or within a distance of 1 for names of up
// to 4 bytes and of 2 for longer ones. Gives the closeness (0 for the same
// ignoring case or blanks, else the distance), or -1.
int nameCloseness(std::string_view wanted, std::string_view defined);

// The defined name of the table closest to `wanted` (see nameCloseness),
// the first in the table's order among those as close; null when none is.
// Each name looked at takes one from comparisonsLeft, and none is looked
// at once it is 0, so that a compile's budget bounds what a source of many
// unresolved names among many defined ones costs.
const TNameEntry* suggestedName(TNameTable& table, std::string_view wanted,
                                std::int64_t& comparisonsLeft);
