#include "translate/name_table.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "objstream/object_stream.h"
#include "translate/compilation.h"
#include "translate/diagnostics.h"
#include "translate/name_hash.h"
#include "translate/name_places.h"
#include "translate/name_scan.h"
#include "translate/paragraph_reader.h"

thread_local constinit TNameTable* theNameTable = nullptr;

namespace {

// The table as the compilation uses it: entries in the order they came.
// Every link looks its name up through it, and the compiler would not
// inline it on its own.
[[gnu::always_inline]] inline TNameTable& table() {
  if (theNameTable == nullptr) theNameTable = new TNameTable;
  return *theNameTable;
}

}  // namespace

std::int32_t* TPatchSitePool::nextSlot(const TNameEntry& entry) const {
  if (entry.patchSites == noSite ||
      entry.newestSites == TPatchSiteGroup::capacity)
    return nullptr;
  return &at(entry.patchSites).filePos[entry.newestSites];
}

// The eighth site of a name finds its newest record full at 7, so a new record is chained in front
// of it and newestSites starts again, ending at 1.
void TPatchSitePool::add(TNameEntry& entry, std::int32_t filePos) {
  std::int32_t* slot = nextSlot(entry);
  if (slot == nullptr) {
    entry.patchSites = take(entry.patchSites);
    entry.newestSites = 0;
    slot = &at(entry.patchSites).filePos[0];
  }
  *slot = filePos;
  ++entry.newestSites;
}

std::uint32_t TPatchSitePool::take(std::uint32_t next) {
  std::uint32_t index = freeGroups;
  if (index != noSite) {
    // nextGroup links the free records as well as a name's chain, so the free list moves on before
    // the field is overwritten below.
    freeGroups = at(index).nextGroup;
  } else {
    if (used % blockGroups == 0)
      blocks.push_back(std::make_unique<TPatchSiteGroup[]>(blockGroups));
    index = used++;
  }
  at(index).nextGroup = next;
  return index;
}

void TPatchSitePool::settle() {
  // The first pass only asks for the slots to be fetched for writing; the second fills them in the
  // order noted, which keeps each chain newest first.
  for (const TLaterSite& site : later)
    if (const std::int32_t* slot = nextSlot(*site.entry))
      __builtin_prefetch(slot, 1);
  for (const TLaterSite& site : later) add(*site.entry, site.filePos);
  later.clear();
}

void TPatchSitePool::release(TNameEntry& entry) {
  // Sites still waiting must join the chain first, or a later settle would attach them to an entry
  // that has already given its records back.
  settle();
  std::uint32_t g = entry.patchSites;
  while (g != noSite) {
    TPatchSiteGroup& group = at(g);
    const std::uint32_t older = group.nextGroup;
    group.nextGroup = freeGroups;
    freeGroups = g;
    g = older;
  }
  entry.patchSites = noSite;
  entry.newestSites = 0;
}

TNameTable::TNameTable() : TPtrCollection(5, 5), TSortedCollection(5, 5) {}

const void* TNameTable::keyFor(void* item) {
  return static_cast<TNameEntry*>(item)->name.c_str();
}

int TNameTable::compareKeys(const void* key1, const void* key2) {
  // strcmp compares as unsigned characters; names hold no zero bytes.
  int c = std::strcmp(static_cast<const char*>(key1),
                      static_cast<const char*>(key2));
  return (c > 0) - (c < 0);
}

void TNameTable::disposeItem(void* item) {
  auto* entry = static_cast<TNameEntry*>(item);
  if (!entry->defined) sites.release(*entry);
  // An entry leaves only when the table is emptied, all at once; the index
  // would point at it.
  forgetIndex();
  delete entry;
}

void TNameTable::append(TNameEntry* entry) {
  append(entry, hashName(entry->name));
}

void TNameTable::append(TNameEntry* entry, std::uint32_t code) {
  // Compared before insertAt, after which the last slot would hold the new entry itself.
  const bool after = itemCount == 0 || compareKeys(keyFor(slots[itemCount - 1]),
                                                   entry->name.c_str()) < 0;
  insertAt(itemCount, entry);
  inOrder = inOrder && after;
  reserveSlot();
  place(entry, code);
  ++hashCount;
}

namespace {

// A name's first eight bytes as one number, the first the highest, with
// zeros for those a shorter name lacks: of two names whose numbers differ,
// the one with the lower number comes first in byte order.
std::uint64_t orderKey(const std::string& name) {
  std::uint64_t key = 0;
  for (std::size_t i = 0; i < 8; ++i)
    key =
        key << 8 | (i < name.size() ? static_cast<unsigned char>(name[i]) : 0u);
  return key;
}

}  // namespace

void TNameTable::sortEntries() {
  if (inOrder) return;
  // The order of compareKeys without its calls through the collection,
  // and without following each entry to its name for every comparison:
  // the entries are sorted by their names' first bytes, beside them, and
  // by whole names only where those are the same. Comparing whole names
  // took 7.8 million instructions for the 100 MB bench source at the end
  // of the compile, this about 3 million.
  struct TKeyed {
    std::uint64_t key;
    TNameEntry* entry;
  };
  std::vector<TKeyed> keyed(static_cast<std::size_t>(itemCount));
  for (std::size_t i = 0; i < keyed.size(); ++i) {
    auto* entry = static_cast<TNameEntry*>(slots[i]);
    keyed[i] = {orderKey(entry->name), entry};
  }
  std::sort(keyed.begin(), keyed.end(), [](const TKeyed& a, const TKeyed& b) {
    if (a.key != b.key) return a.key < b.key;
    return a.entry->name.compare(b.entry->name) < 0;
  });
  for (std::size_t i = 0; i < keyed.size(); ++i) slots[i] = keyed[i].entry;
  inOrder = true;
}

// From a capacity of 100, a request for 105 gives 150; from 5, a request for 10 stays 10, since
// half more would be only 7.
void TNameTable::setCapacity(std::int32_t n) {
  // The collection's step of 5 would copy every slot once per five names.
  if (n > capacity) n = std::max(n, capacity + capacity / 2);
  TSortedCollection::setCapacity(n);
}

TNameEntry* TNameTable::find(std::string_view name) const {
  return find(name, hashName(name));
}

// For an absent name the probe ends at a free slot, since reserveSlot keeps at least one slot in
// eight free.
TNameEntry* TNameTable::find(std::string_view name, std::uint32_t code) const {
  if (hashSize == 0) return nullptr;
  for (std::size_t i = code & (hashSize - 1);; i = (i + 1) & (hashSize - 1)) {
    const THashSlot& slot = hashSlots[i];
    if (slot.entry == nullptr) return nullptr;
    if (slot.code == code && slot.entry->name == name) return slot.entry;
  }
}

void TNameTable::prefetchSlot(std::uint32_t code) const {
  if (hashSize != 0) __builtin_prefetch(&hashSlots[code & (hashSize - 1)]);
}

// Reads the index slots itself, so it gains most when prefetchSlot was called some time before.
// Another name with the same code costs only a useless fetch.
void TNameTable::prefetchEntry(std::uint32_t code) const {
  if (hashSize == 0) return;
  for (std::size_t i = code & (hashSize - 1);; i = (i + 1) & (hashSize - 1)) {
    const THashSlot& slot = hashSlots[i];
    if (slot.entry == nullptr) return;
    if (slot.code == code) {
      __builtin_prefetch(slot.entry);
      return;
    }
  }
}

void TNameTable::forgetIndex() {
  hashSlots.reset();
  hashSize = 0;
  hashCount = 0;
}

// Leaves hashCount alone, because reserveSlot also moves old entries with it; append counts the
// new one.
void TNameTable::place(TNameEntry* entry, std::uint32_t code) {
  std::size_t i = code & (hashSize - 1);
  while (hashSlots[i].entry != nullptr) i = (i + 1) & (hashSize - 1);
  hashSlots[i] = THashSlot{code, entry};
}

void TNameTable::reserveSlot() {
  // 64 slots take 56 entries, and the 57th doubles them to 128. An empty index fails this test too
  // and gets its first 64.
  if ((hashCount + 1) * 8 <= hashSize * 7) return;
  const std::size_t oldSize = hashSize;
  std::unique_ptr<THashSlot[]> oldSlots = std::move(hashSlots);
  hashSize = oldSize == 0 ? 64 : oldSize * 2;
  hashSlots = std::make_unique<THashSlot[]>(hashSize);
  for (std::size_t i = 0; i < oldSize; ++i) {
    if (oldSlots[i].entry != nullptr)
      place(oldSlots[i].entry, oldSlots[i].code);
  }
}

void* TNameTable::loadItem(TObjReader&) {
  return nullptr;
}

void TNameTable::storeItem(TObjWriter&, void*) {}

TNameTable& nameTable() {
  table().sortEntries();
  return *theNameTable;
}

void discardNameTable() {
  if (theNameTable == nullptr) return;
  theNameTable->sites.dropLater();
  theNameTable->dispose();
  delete theNameTable;
  theNameTable = nullptr;
}

TNameEntry& TNameTable::lookUp(std::string_view name) {
  return lookUp(name, hashName(name));
}

TNameEntry& TNameTable::lookUp(std::string_view name, std::uint32_t code) {
  if (TNameEntry* entry = find(name, code)) return *entry;
  if (itemCount >= collectionCapacityLimit) reportError("Too many topic names");
  auto* entry = new TNameEntry(name);
  if (const TNameScan* scan = thisCompilation().nameScan) {
    const std::int32_t number = scan->numberOf(name);
    entry->scanned = number >= 0;
    if (entry->scanned) entry->context = static_cast<std::uint16_t>(number);
  }
  append(entry, code);
  return *entry;
}

TNameEntry& lookUpName(std::string_view name) {
  return table().lookUp(name);
}

TNameEntry& defineName(const std::string& name, std::uint16_t context,
                       TObjReadWriter& help, const TSourcePlace& place) {
  TNameEntry& entry = lookUpName(name);
  if (entry.defined) reportRedefinition(entry, place);
  noteDefinition(entry, place);
  // With 4 scanned, a definition as 4 writes nothing, while one as 7 rewrites every site. This has
  // to come before the sites are released and the scanned number is overwritten.
  if (!entry.scanned || entry.context != context)
    applyPatches(entry, context, help);
  table().sites.release(entry);
  entry.defined = true;
  entry.context = context;
  return entry;
}

void applyPatches(const TNameEntry& entry, std::uint16_t context,
                  TObjReadWriter& help) {
  // The help file has one position for reading and writing; the write
  // position is the one to come back to.
  const std::int32_t resume = help.tellPut();
  table().sites.forEachSite(entry, [&](std::int32_t filePos) {
    help.seekPut(filePos);
    help.put16(context);
  });
  help.seekPut(resume);
}

void writeLinkTarget(const std::string& name, TObjWriter& writer,
                     const TSourcePlace& place) {
  writeLinkTarget(lookUpName(name), writer, place);
}

void writeLinkTarget(TNameEntry& entry, TObjWriter& writer,
                     const TSourcePlace& place) {
  // The position is read before put16 moves it, so the site noted is where these two bytes go.
  writer.put16(entry.defined ? entry.context
                             : linkTargetAt(entry, writer.tellPut(), place));
}

std::uint16_t linkTargetAt(TNameEntry& entry, std::int32_t filePos,
                           const TSourcePlace& place) {
  if (entry.defined) return entry.context;
  noteUse(entry, place);
  // Noted even for a scanned number: the definition may give another one, or never come, and
  // restoreUnresolved then needs the site.
  table().sites.addLater(entry, filePos);
  return entry.scanned ? entry.context : unresolvedTarget;
}

void restoreUnresolved(TObjReadWriter& help) {
  if (theNameTable == nullptr) return;
  for (std::int32_t i = 0; i < theNameTable->itemCount; ++i) {
    auto* entry = static_cast<TNameEntry*>(theNameTable->itemAt(i));
    if (!entry->defined && entry->scanned)
      applyPatches(*entry, unresolvedTarget, help);
  }
}

void lookUpLinkTargets(TLinkList& links) {
  TNameTable& names = table();
  links.targets.clear();
  // Enough lookups to keep the processor's memory accesses busy, few enough
  // that what they fetch stays in its nearest cache.
  constexpr int batch = 32;
  std::uint32_t codes[batch];
  const TLinkNote* const end = links.end();
  for (const TLinkNote* from = links.begin(); from != end;) {
    const int n = static_cast<int>(std::min<std::ptrdiff_t>(batch, end - from));
    for (int i = 0; i < n; ++i) {
      codes[i] = hashName(from[i].target);
      names.prefetchSlot(codes[i]);
    }
    for (int i = 0; i < n; ++i) names.prefetchEntry(codes[i]);
    // Goes in the order of the notes, so that targets[i] belongs to note i. A new name that occurs
    // twice in a batch is added by the first lookup and found by the second.
    for (int i = 0; i < n; ++i)
      links.targets.push_back(&names.lookUp(from[i].target, codes[i]));
    from += n;
  }
}

// A link index of 40000 arrives as -25536, and the cast makes it 40000 again.
std::uint16_t noteTargetAt(int target, std::int32_t filePos) {
  // Link indexes go through a signed 16-bit field; take them back unsigned.
  const auto index = static_cast<std::uint16_t>(target);
  const TLinkNote* note = linkNotes.noteAt(index);
  if (note == nullptr) return unresolvedTarget;
  // A note beyond the targets gathered by lookUpLinkTargets has its name looked up here instead.
  TNameEntry& entry = index < linkNotes.targets.size()
                          ? *linkNotes.targets[index]
                          : lookUpName(note->target);
  return linkTargetAt(entry, filePos, note->place);
}
