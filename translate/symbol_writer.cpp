#include "translate/symbol_writer.h"

#include <charconv>
#include <string>

#include "translate/compilation.h"
#include "translate/diagnostics.h"
#include "translate/name_places.h"

namespace {

constexpr std::size_t nameWidth = 20;

bool isAsciiAlnum(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9');
}

void writeText(std::FILE* file, const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), file);
}

void visitEntry(void* item, void* listing) {
  writeSymbolEntry(*static_cast<const TNameEntry*>(item),
                   *static_cast<TSymbolListing*>(listing));
}

std::string firstLine() {
  const TCompileSettings& settings = thisCompilation().settings;
  if (settings.symbolForm == TSymbolStyle::constList) return "const\r\n";
  const std::string guard = includeGuardFor(settings.symbolFileName);
  return "#ifndef " + guard + "\r\n#define " + guard + "\r\n\r\nenum {\r\n";
}

// What follows the last constant; C89 and C++98 allow no comma after it.
std::string lastLines(int linesWritten) {
  const TCompileSettings& settings = thisCompilation().settings;
  if (settings.symbolForm == TSymbolStyle::constList)
    return linesWritten > 0 ? ";\r\n" : "";
  const std::string guard = includeGuardFor(settings.symbolFileName);
  const std::string enumEnd = linesWritten > 0 ? "\r\n};\r\n" : "";
  const std::string guardOnly =
      "#ifndef " + guard + "\r\n#define " + guard + "\r\n";
  return (linesWritten > 0 ? enumEnd : guardOnly) + "\r\n#endif\r\n";
}

}  // namespace

void writeSymbolEntry(const TNameEntry& entry, TSymbolListing& listing) {
  if (!entry.defined) {
    reportUnresolvedName(entry);
    return;
  }
  // The "," of the line before is written only once another line follows,
  // so that the last line can end without going back. The line is built in
  // the listing's own string: a large table has thousands of lines, and a
  // string made for each took most of the time spent on the file.
  std::string& line = listing.line;
  if (listing.linesWritten == 0)
    line = firstLine();
  else
    line.assign(",\r\n");
  line.append("  hc").append(entry.name);
  if (entry.name.size() < nameWidth)
    line.append(nameWidth - entry.name.size(), ' ');
  char number[8];
  const char* end =
      std::to_chars(number, number + sizeof number, entry.context).ptr;
  line.append(" = ").append(number, static_cast<std::size_t>(end - number));
  writeText(listing.file, line);
  ++listing.linesWritten;
}

void writeSymbols(std::FILE* symbols) {
  TSymbolListing listing{symbols, 0, {}};
  if (theNameTable != nullptr) nameTable().visitAll(visitEntry, &listing);
  writeText(symbols, lastLines(listing.linesWritten));
}

bool makesIdentifier(std::string_view name) {
  for (const char c : name)
    if (!isAsciiAlnum(c) && c != '_') return false;
  return true;
}

std::string includeGuardFor(std::string_view fileName) {
  const std::size_t slash = fileName.find_last_of("/\\");
  std::string_view base =
      slash == std::string_view::npos ? fileName : fileName.substr(slash + 1);
  base = base.substr(0, base.rfind('.'));
  std::string guard = "KORU_";
  for (const char c : base) {
    // Runs of other characters become one underscore: a double underscore
    // is reserved in C++.
    if (isAsciiAlnum(c))
      guard += c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
    else if (guard.back() != '_')
      guard += '_';
  }
  if (guard.back() != '_') guard += '_';
  return guard + "H";
}
