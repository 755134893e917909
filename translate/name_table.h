#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/sorted_collection.h"
#include "objstream/tobjstrm.h"

// A place in the help file where a 16-bit placeholder waits for the context
// number of a name not yet defined.
struct TPatchSite {
  explicit TPatchSite(std::int32_t aFilePos) : filePos(aFilePos) {}
  ~TPatchSite();

  std::int32_t filePos;
  std::unique_ptr<TPatchSite> nextSite;
};

// One topic name, defined or so far only referenced.
struct TNameEntry {
  explicit TNameEntry(std::string_view aName) : name(aName) {}

  std::string name;
  bool defined = false;
  std::unique_ptr<TPatchSite> patchSites;  // while not defined; newest first
  std::uint16_t context = 0;               // once defined
};

// The placeholder written for a link to a name not yet defined.
inline constexpr std::uint16_t unresolvedTarget = 0xFFFF;

// Every topic name met so far, in byte order of the names (case-sensitive,
// unsigned bytes, a prefix first). The table is never written to a stream.
class TNameTable : public TSortedCollection {
 public:
  TNameTable();

  const void* keyFor(void* item) override;
  int compareKeys(const void* key1, const void* key2) override;
  void disposeItem(void* item) override;
  void* loadItem(TObjReader& reader) override;
  void storeItem(TObjWriter& writer, void* item) override;
};

// The one name table; null until first use.
extern TNameTable* theNameTable;

// theNameTable, created on first use.
TNameTable& nameTable();

// Frees the name table with every entry, so that a new run starts afresh.
void discardNameTable();

// The entry for the name, added undefined when there is none. More names
// than a collection can hold end the run through reportError.
TNameEntry& lookUpName(const std::string& name);

// Gives the name its context number and writes that number over every
// placeholder left for it; "Redefinition of <name>" when already defined.
void defineName(const std::string& name, std::uint16_t context,
                TObjReadWriter& help);

// Writes the context number at every site, then returns to the position the
// stream had before.
void applyPatches(const TPatchSite* sites, std::uint16_t context,
                  TObjReadWriter& help);

// Writes the 2 bytes of a link target: the name's context number, or the
// placeholder with a patch site for it.
void writeLinkTarget(const std::string& name, TObjWriter& writer);

// The link target writer of compiled topics: `target` is the link's index
// among the current topic's link notes.
void linkTargetHook(TObjWriter& writer, int target);
