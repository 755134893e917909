/*
 * Opens a help file with its text decoder and finds symbol names and titles on demand. Name
 * lookups go through symbols(), which first tries the file beside the help file; the outcome, a
 * loaded file or a reason for having none, is kept in mutable members that later calls share.
 */
#include "viewer/view_session.h"

#include "platform/file_system.h"

TTextDecoder decoderFor(const std::string& encoding) {
  try {
    return TTextDecoder(encoding);
  } catch (const std::invalid_argument& e) {
    throw TUsageError(e.what());
  }
}

// Entries of 0 or below are skipped; an index of {0, 40, 40} gives 40 -> {1, 2}, ascending because
// c only grows.
TContextsByPosition contextsByPosition(const THelpReader& reader) {
  TContextsByPosition contexts;
  const auto index = reader.index();
  for (std::size_t c = 0; c < index.size(); ++c) {
    if (index[c] > 0) contexts[index[c]].push_back(static_cast<int>(c));
  }
  return contexts;
}

TViewSession::TViewSession(const TViewOptions& options)
    : helpFile(options.helpFile), textDecoder(decoderFor(options.encoding)) {
  if (!options.symbolFile.empty()) {
    symbolFile = std::make_unique<TSymbolFile>(options.symbolFile);
    // Leaves besideFile empty, which keeps readSymbolsBeside from looking for another file.
    return;
  }
  besideFile = symbolFileBeside(options.helpFile);
}

void TViewSession::readSymbolsBeside() const {
  if (besideFile.empty() || symbolFile || !noSymbols.empty()) return;
  if (!pathExists(besideFile)) {
    noSymbols = "no symbol file " + besideFile;
    return;
  }
  try {
    symbolFile =
        std::make_unique<TSymbolFile>(besideFile, TSymbolFileOrigin::beside);
  } catch (const TSymbolFileRefusal&) {
    // Neither member is set here, so the next call tries the file again.
    throw;
  } catch (const THelpError& e) {
    noSymbols = e.what();
  }
}

const TSymbolFile* TViewSession::symbols() const {
  readSymbolsBeside();
  return symbolFile.get();
}

const std::string& TViewSession::symbolProblem() const {
  readSymbolsBeside();
  return noSymbols;
}

int TViewSession::contextOfName(const std::string& name) const {
  const TSymbolFile* file = symbols();
  // A missing file and an unknown name both give a negative context; only the reason differs.
  const int context = file ? file->contextOf(name) : -1;
  if (context >= 0) return context;
  std::string why = file ? "not in " + file->path() : noSymbols;
  throw helpFile.error(-1, "unknown topic name " + name + " (" + why + ")");
}

std::string TViewSession::namesOf(int context) const {
  std::string joined;
  const TSymbolFile* file = symbols();
  if (!file) return joined;
  for (const std::string& name : file->namesOf(context)) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}

const THelpTitles& TViewSession::titles() {
  if (!topicTitles) {
    topicTitles = std::make_unique<THelpTitles>(
        helpFile, symbols(),
        [this](std::string_view bytes) { return textDecoder.length(bytes); });
  }
  return *topicTitles;
}
