#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "containers/sorted_collection.h"
#include "helpfile/help_format.h"
#include "translate/diagnostics.h"

class TLinkList;
class TObjReadWriter;

// Places in the help file where a 16-bit placeholder waits for the context
// number of a name not yet defined: up to seven of one name in a 32-byte
// record that chains to the name's older records.
struct TPatchSiteGroup {
  static constexpr int capacity = 7;
  std::int32_t filePos[capacity];
  std::uint32_t nextGroup;  // the record of older sites, or noSite
};

// The end of a chain of patch site records.
inline constexpr std::uint32_t noSite = 0xFFFFFFFF;

// One topic name, defined or so far only referenced.
struct TNameEntry {
  explicit TNameEntry(std::string_view aName) : name(aName) {}

  std::string name;
  std::uint32_t patchSites = noSite;  // while not defined; newest first
  // Once defined, the name's number; before, the number the scan of the
  // source found for it, when `scanned` is set. Links to the name then carry
  // that number instead of the placeholder, and their sites are kept until
  // the definition shows whether it holds.
  std::uint16_t context = 0;
  std::uint8_t newestSites : 4 = 0;  // sites in the record patchSites
  bool scanned : 1 = false;
  bool defined = false;
};

// Every patch site of the run, in blocks of records that never move. The
// records of a name are given back when it is defined and taken again for
// later links, so the pool holds only as many as wait at one time.
// With the names scanned first, the sites of a name are only kept for the
// check at its definition, yet every link to a later topic still notes one:
// about 4.6 bytes a site here against 4 bytes, a 24-byte vector and growth
// room per name in separate lists, which would take a 100 MB source past
// its memory bound; noting a site costs about 6 ns (BM_PatchSitePool). It
// still pays with the paragraphs read straight into the topic's record:
// noting every site of the 10 MB mixed bench source takes 0.64 of its 71.8
// million instructions, and its 100 MB compile takes as long without the
// sites as with them, within what a run varies.
class TPatchSitePool {
 public:
  // Notes the position as the entry's newest site.
  void add(TNameEntry& entry, std::int32_t filePos);
  // Notes the position as add does, once settle is called, or before the
  // sites are visited or given back: a topic's sites go in together, each
  // record fetched beside the others, as the records of names not yet
  // defined lie anywhere in the pool. At most laterLimit wait, so that
  // topics that define no name do not pile them up.
  void addLater(TNameEntry& entry, std::int32_t filePos) {
    if (later.size() == laterLimit) settle();
    later.push_back(TLaterSite{&entry, filePos});
  }
  void settle();
  // Forgets the sites addLater holds (their entries are going).
  void dropLater() { later.clear(); }
  // Calls visit(filePos) for every site of the entry, the newest first.
  template <class Visit>
  void forEachSite(const TNameEntry& entry, Visit visit);
  // Gives the entry's sites back for reuse; it has none afterwards.
  void release(TNameEntry& entry);

 private:
  static constexpr std::uint32_t blockGroups = 1024;

  TPatchSiteGroup& at(std::uint32_t index) const {
    return blocks[index / blockGroups][index % blockGroups];
  }
  // A record whose older records are `next`; its index.
  std::uint32_t take(std::uint32_t next);
  // Where the entry's next site goes in its newest record, or null when it
  // needs a new record.
  std::int32_t* nextSlot(const TNameEntry& entry) const;

  static constexpr std::size_t laterLimit = 1024;
  struct TLaterSite {
    TNameEntry* entry;
    std::int32_t filePos;
  };
  std::vector<TLaterSite> later;
  std::vector<std::unique_ptr<TPatchSiteGroup[]>> blocks;
  std::uint32_t used = 0;  // records ever handed out of the blocks
  std::uint32_t freeGroups = noSite;
};

template <class Visit>
void TPatchSitePool::forEachSite(const TNameEntry& entry, Visit visit) {
  settle();
  int count = entry.newestSites;
  for (std::uint32_t g = entry.patchSites; g != noSite; g = at(g).nextGroup) {
    const TPatchSiteGroup& group = at(g);
    for (int i = count; i-- > 0;) visit(group.filePos[i]);
    count = TPatchSiteGroup::capacity;
  }
}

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

  // The entry for the name, added undefined when there is none (with the
  // number the name scan found for it, if any). More names than a
  // collection can hold end the compile (reportError). `code` is the
  // name's hashName.
  TNameEntry& lookUp(std::string_view name);
  TNameEntry& lookUp(std::string_view name, std::uint32_t code);
  // The entry of the name, or null: every entry is in the hash index.
  TNameEntry* find(std::string_view name) const;
  TNameEntry* find(std::string_view name, std::uint32_t code) const;
  // Asks the processor to fetch the index slot where a lookup of the code
  // begins.
  void prefetchSlot(std::uint32_t code) const;
  // Asks the processor to fetch the entry that the first slot holding the
  // code points at, which a lookup of the code compares first.
  void prefetchEntry(std::uint32_t code) const;
  // Adds the entry after the others and to the hash index. The table is
  // sorted once, by sortEntries, when its order is asked for: a large
  // source meets its names in any order, and inserting each at its place
  // would move the later half of the slots every time.
  void append(TNameEntry* entry);
  // Puts the entries in the byte order of their names.
  void sortEntries();
  // Grows by half the capacity at least.
  void setCapacity(std::int32_t n) override;

  // The patch sites of the table's entries.
  TPatchSitePool sites;

 private:
  // Makes the hash index big enough for one more entry.
  void reserveSlot();
  // Empties the hash index.
  void forgetIndex();
  // Puts the entry with its hash code into the first free slot.
  void place(TNameEntry* entry, std::uint32_t code);
  // Adds the entry, whose name has the code; see append.
  void append(TNameEntry* entry, std::uint32_t code);

  bool inOrder = true;  // no entry was appended out of order

  // Open addressing over the entries; a power of two in size, at most
  // seven eighths full. The table never loses a single entry, so no slot
  // is emptied on its own. Every link looks its name up: 31 ns through the
  // index against 275 ns by binary search among 15,000 names
  // (BM_LookUpNameHashed, BM_LookUpNameBySearch), so the index stays: at
  // the 349,000 links of the 100 MB mixed bench source the search would
  // take longer than all the rest of the compile's processor time. At
  // three quarters full a lookup among 13,200 names would take 31 ns
  // instead of 38, for 190 KB more than the memory bound leaves.
  // An entry with the code of its name, which spares a look at the entries
  // that cannot match; in one slot, so that a probe touches one cache line.
  // Packed to 12 bytes: the index of a 100 MB source's names is 64 KB
  // smaller than with slots of 16, and its memory bound is tight.
  struct [[gnu::packed]] THashSlot {
    std::uint32_t code;
    TNameEntry* entry;
  };
  std::unique_ptr<THashSlot[]> hashSlots;
  std::size_t hashSize = 0;
  std::size_t hashCount = 0;
};

// The one name table; null until first use.
extern thread_local constinit TNameTable* theNameTable;

// theNameTable, created on first use, its entries in order.
TNameTable& nameTable();

// Frees the name table with every entry; its compile ends.
void discardNameTable();

// The one table's lookUp(name).
TNameEntry& lookUpName(std::string_view name);

// Gives the name its context number and writes that number over every
// placeholder left for it (the links written with a scanned number are
// patched only when the number differs); "Redefinition of <name>" when
// already defined. `place` is where the header names it, for the messages
// of the gnu form. Returns the name's entry.
TNameEntry& defineName(const std::string& name, std::uint16_t context,
                       TObjReadWriter& help, const TSourcePlace& place = {});

// Gives back the placeholder to every link written with a scanned number
// whose name the compilation did not define after all.
void restoreUnresolved(TObjReadWriter& help);

// Writes the context number at every site, then returns to the position the
// stream had before.
void applyPatches(const TNameEntry& entry, std::uint16_t context,
                  TObjReadWriter& help);

// Writes the 2 bytes of a link target: the name's context number, or its
// scanned number or the placeholder, with a patch site for it. `place` is
// where the link is, for the messages of the gnu form.
void writeLinkTarget(const std::string& name, TObjWriter& writer,
                     const TSourcePlace& place = {});
void writeLinkTarget(TNameEntry& entry, TObjWriter& writer,
                     const TSourcePlace& place = {});

// The 2 bytes writeLinkTarget writes, for a link target that goes to
// `filePos` of the help file (-1 when the file cannot tell), with the patch
// site noted there; so that a table of links can be laid out in memory and
// written at once.
std::uint16_t linkTargetAt(TNameEntry& entry, std::int32_t filePos,
                           const TSourcePlace& place = {});

// Looks up the target of every note, in their order, as the link target
// writer would, and keeps the entries in the list's targets. The lookups of a
// topic are made side by side, a few dozen at a time, so that their waits on
// memory overlap: a large source's name table is larger than the processor's
// caches, and a lookup alone waits for its slot and then for its entry.
// With the table out of the caches a target takes about 140 ns this way
// against 200 to 260 ns in turn (BM_LookUpLinkTargetsSideBySide,
// BM_LookUpLinkTargetsInTurn).
void lookUpLinkTargets(TLinkList& links);

// The target of compiled topics' links, as linkTargetAt gives it: `target`
// is the link's index among the current topic's link notes.
std::uint16_t noteTargetAt(int target, std::int32_t filePos);
