#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lsp/lsp_document.h"
#include "lsp/protocol.h"
#include "translate/symbol_writer.h"

class TCompiledHelp;

// The name under a place: a header's name or a reference's target.
struct TSymbolAt {
  std::string name;
  TByteRange range;
  bool reference = false;
  int topic = 0;
  int index = 0;  // in the topic's names or references
};
std::optional<TSymbolAt> symbolAt(const TSourceOutline& outline,
                                  TBytePlace place);

TByteRange nameRange(const TOutlineName& name);
TByteRange targetRange(const TOutlineReference& reference);
TByteRange referenceRange(const TOutlineReference& reference);

// The features, each the result of its request.
json definitionAt(const TLspDocument& document, TBytePlace place);
json referencesAt(const TLspDocument& document, TBytePlace place,
                  bool withDeclaration);
json highlightsAt(const TLspDocument& document, TBytePlace place);
json prepareRenameAt(const TLspDocument& document, TBytePlace place);
json renameAt(const TLspDocument& document, TBytePlace place,
              const std::string& newName, const TSourceEncoding& encoding,
              TSymbolStyle form);

json documentSymbols(const TLspDocument& document,
                     const TSourceEncoding& encoding);
json workspaceSymbols(const std::vector<const TLspDocument*>& documents,
                      std::string_view query, const TSourceEncoding& encoding);
json foldingRanges(const TLspDocument& document);
json semanticTokens(const TLspDocument& document);
json inlayHints(const TLspDocument& document, const TByteRange& range);

json completionAt(const TLspDocument& document, TBytePlace place,
                  TCompiledHelp* help, const TSourceEncoding& encoding);
json hoverAt(const TLspDocument& document, TBytePlace place,
             TCompiledHelp* help, const TSourceEncoding& encoding);
// The suggestions are those of the last check, by the place of the
// reference each is about.
json codeActions(const TLspDocument& document, const TByteRange& range,
                 const json& diagnostics,
                 const std::map<TBytePlace, std::string>& suggestions,
                 const TSourceEncoding& encoding);

// The legend of semanticTokens.
json semanticTokensLegend();
