#pragma once

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "translate/diagnostics.h"
#include "translate/name_table.h"

// Where names were defined and where the ones still undefined were used,
// for the messages of the gnu form, which point at them. In the classic
// form nothing is kept and the messages show the line counter as it
// stands.

struct TNamePlaces {
  TSourcePlace definition;
  std::vector<TSourcePlace> uses;  // the first ones, up to 1 + usesNoted
  std::int32_t moreUses = 0;
};

// The places of a compile's names, by entry.
using TNamePlaceBook = std::unordered_map<const TNameEntry*, TNamePlaces>;

// Notes that the entry, now defined, was defined at the place; its uses no
// longer matter.
void noteDefinition(const TNameEntry& entry, const TSourcePlace& place);

// Notes a use of the entry while it is not defined.
void noteUse(const TNameEntry& entry, const TSourcePlace& place);

// The place the entry was defined at, or placeless() when none was noted.
TSourcePlace definitionPlace(const TNameEntry& entry);

// "Redefinition of <name>" for a defined entry, with a note at its first
// definition in the gnu form; ends the compile with exit status 1.
[[noreturn]] void reportRedefinition(const TNameEntry& entry,
                                     const TSourcePlace& place);

// "Unresolved forward reference "<name>"" for an entry never defined: at
// its first use in the gnu form, with a note for each further use (up to
// usesNoted of them, then one that says how many more).
void reportUnresolvedName(const TNameEntry& entry);

// Uses shown as notes after the first one.
inline constexpr int usesNoted = 5;
