#pragma once

#include <map>
#include <string>
#include <vector>

#include "lsp/lsp_document.h"
#include "lsp/protocol.h"
#include "translate/compile_help.h"

// An open source compiled into memory, as koru compiles the file.
struct TDocumentCompile {
  int status = 0;
  std::vector<TDiagnostic> diagnostics;
  std::string helpFile;  // when status is 0
};

TDocumentCompile compileDocument(const TLspDocument& document,
                                 TSymbolStyle form);
// The source checked as koru --check does, every problem found, and
// compiled when it has none.
TDocumentCompile checkDocument(const TLspDocument& document, TSymbolStyle form);

// The names the messages suggest, by the place of the reference each is
// about.
std::map<TBytePlace, std::string> suggestionsOf(
    const std::vector<TDiagnostic>& diagnostics);

// The compile's messages as the protocol's diagnostics, with the
// document's own warning about its encoding first.
json diagnosticsJson(const TLspDocument& document,
                     const std::vector<TDiagnostic>& diagnostics,
                     const TSourceEncoding& encoding);
