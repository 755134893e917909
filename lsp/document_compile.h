#pragma once

#include <string>
#include <vector>

#include "lsp/lsp_document.h"
#include "lsp/protocol.h"
#include "translate/compile_help.h"

// One compile of an open source into memory, as koru compiles the file.
struct TDocumentCompile {
  int status = 0;
  std::vector<TDiagnostic> diagnostics;
  std::string helpFile;  // when status is 0
};

TDocumentCompile compileDocument(const TLspDocument& document,
                                 TSymbolStyle form);

// The compile's messages as the protocol's diagnostics, with the
// document's own warning about its encoding first.
json diagnosticsJson(const TLspDocument& document,
                     const std::vector<TDiagnostic>& diagnostics,
                     const TSourceEncoding& encoding);
