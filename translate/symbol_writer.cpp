#include "translate/symbol_writer.h"

#include <string>

#include "frontend/diagnostics.h"

namespace {

constexpr std::size_t nameWidth = 20;

void writeText(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
}

void visitEntry(void* item, void* listing) {
  writeSymbolEntry(*static_cast<const TNameEntry*>(item),
                   *static_cast<TSymbolListing*>(listing));
}

}  // namespace

void writeSymbolEntry(const TNameEntry& entry, TSymbolListing& listing) {
  if (!entry.defined) {
    reportWarning("Unresolved forward reference \"" + entry.name + "\"");
    return;
  }
  // The "," of the line before is written only once another line follows,
  // so that the last line can end in ";" without going back.
  std::string line = listing.linesWritten == 0 ? "const\r\n" : ",\r\n";
  line.append("  hc").append(entry.name);
  if (entry.name.size() < nameWidth)
    line.append(nameWidth - entry.name.size(), ' ');
  line.append(" = ").append(std::to_string(entry.context));
  writeText(listing.file, line);
  ++listing.linesWritten;
}

void writeSymbols(std::FILE* symbols) {
  TSymbolListing listing{symbols};
  if (theNameTable != nullptr) nameTable().visitAll(visitEntry, &listing);
  if (listing.linesWritten > 0) writeText(symbols, ";\r\n");
}
