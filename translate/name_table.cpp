#include "translate/name_table.h"

#include <cstring>
#include <string>

#include "frontend/diagnostics.h"
#include "translate/compile_loop.h"

TNameTable* theNameTable = nullptr;

TPatchSite::~TPatchSite() {
  // Unlinks the list one site at a time instead of recursing.
  while (nextSite) nextSite = std::move(nextSite->nextSite);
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
  delete static_cast<TNameEntry*>(item);
}

void* TNameTable::loadItem(TObjReader&) {
  return nullptr;
}

void TNameTable::storeItem(TObjWriter&, void*) {}

TNameTable& nameTable() {
  if (theNameTable == nullptr) theNameTable = new TNameTable;
  return *theNameTable;
}

void discardNameTable() {
  if (theNameTable == nullptr) return;
  theNameTable->dispose();
  delete theNameTable;
  theNameTable = nullptr;
}

TNameEntry& lookUpName(const std::string& name) {
  TNameTable& table = nameTable();
  std::int32_t index = 0;
  if (table.locate(name.c_str(), index))
    return *static_cast<TNameEntry*>(table.itemAt(index));
  if (table.itemCount >= collectionCapacityLimit)
    reportError("Too many topic names");
  auto* entry = new TNameEntry(name);
  table.addItem(entry);
  return *entry;
}

void defineName(const std::string& name, std::uint16_t context,
                TObjReadWriter& help) {
  TNameEntry& entry = lookUpName(name);
  if (entry.defined) reportError("Redefinition of " + entry.name);
  applyPatches(entry.patchSites.get(), context, help);
  entry.patchSites.reset();
  entry.defined = true;
  entry.context = context;
}

void applyPatches(const TPatchSite* sites, std::uint16_t context,
                  TObjReadWriter& help) {
  // The help file has one position for reading and writing; the write
  // position is the one to come back to.
  const std::int32_t resume = help.tellPut();
  for (const TPatchSite* site = sites; site != nullptr;
       site = site->nextSite.get()) {
    help.seekPut(site->filePos);
    help.put16(context);
  }
  help.seekPut(resume);
}

void writeLinkTarget(const std::string& name, TObjWriter& writer) {
  TNameEntry& entry = lookUpName(name);
  if (entry.defined) {
    writer.put16(entry.context);
    return;
  }
  auto site = std::make_unique<TPatchSite>(writer.tellPut());
  site->nextSite = std::move(entry.patchSites);
  entry.patchSites = std::move(site);
  writer.put16(unresolvedTarget);
}

void linkTargetHook(TObjWriter& writer, int target) {
  // Link indexes go through a signed 16-bit field; take them back unsigned.
  const TLinkNote* note = linkNotes.noteAt(static_cast<std::uint16_t>(target));
  if (note == nullptr) {
    writer.put16(unresolvedTarget);
    return;
  }
  writeLinkTarget(note->target, writer);
}
