#pragma once

#include <string>

// Swaps the names of two existing entries of one file system, so that each
// name then leads to what the other led to. Where the system and the file
// system can, both names exist throughout; elsewhere (network, FAT and
// FUSE file systems) the swap takes three renames, between which the
// second name is briefly absent, by way of a third name beside it: the
// second name followed by ".old-" and six characters. False, with both
// names as they were as far as the system allows, when the swap fails.
bool exchangeEntries(const std::string& first, const std::string& second);

// The three renames alone: what exchangeEntries falls back to.
bool exchangeEntriesByRenames(const std::string& first,
                              const std::string& second);
