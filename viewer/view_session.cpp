#include "viewer/view_session.h"

#include <filesystem>

#include "platform/file_system.h"

namespace {

TTextDecoder decoderFor(const std::string& encoding) {
  try {
    return TTextDecoder(encoding);
  } catch (const std::invalid_argument& e) {
    throw TUsageError(e.what());
  }
}

}  // namespace

std::string symbolFileBeside(const std::string& helpFile) {
  return std::filesystem::path(helpFile).replace_extension(".H").string();
}

TViewSession::TViewSession(const TViewOptions& options)
    : helpFile(options.helpFile), textDecoder(decoderFor(options.encoding)) {
  if (!options.symbolFile.empty()) {
    symbolFile = std::make_unique<TSymbolFile>(options.symbolFile);
    return;
  }
  const std::string beside = symbolFileBeside(options.helpFile);
  if (!pathExists(beside)) {
    noSymbols = "no symbol file " + beside;
    return;
  }
  try {
    symbolFile = std::make_unique<TSymbolFile>(beside);
  } catch (const THelpError& e) {
    noSymbols = e.what();
  }
}

int TViewSession::contextOfName(const std::string& name) const {
  const int context = symbolFile ? symbolFile->contextOf(name) : -1;
  if (context >= 0) return context;
  std::string why = symbolFile ? "not in " + symbolFile->path() : noSymbols;
  throw helpFile.error(-1, "unknown topic name " + name + " (" + why + ")");
}

std::string TViewSession::namesOf(int context) const {
  std::string joined;
  if (!symbolFile) return joined;
  for (const std::string& name : symbolFile->namesOf(context)) {
    if (!joined.empty()) joined += ", ";
    joined += name;
  }
  return joined;
}
