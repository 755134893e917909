/*
 * Compiles or checks an open document in memory and turns the resulting messages into the
 * protocol's diagnostics. Both ways build the same request; a check whose status is 0 goes on to a
 * compile, whose messages are then replaced by those of the check. Lines and columns in messages
 * count from 1 and those of the document from 0, so places are shifted by one on the way, and a
 * line of 0 or less means that a message has no place.
 */
#include "lsp/document_compile.h"

#include "lsp/features.h"
#include "translate/diagnostic_codes.h"

namespace {

constexpr int severityError = 1;
constexpr int severityWarning = 2;

// What the message is about at its place: the name or reference that
// begins there, else the rest of the line.
TByteRange rangeAt(const TLspDocument& document, const TSourcePlace& place) {
  // A message without a line gets the default range, so that it can still be shown.
  if (place.line <= 0) return {};
  const TBytePlace start{place.line - 1,
                         place.column > 0 ? place.column - 1 : 0};
  const TSourceOutline& outline = document.outline();
  const int t = outline.topicAt(start.line);
  if (t >= 0) {
    const TOutlineTopic& topic = outline.topics[static_cast<std::size_t>(t)];
    // Only an exact match of line and column selects a name or reference; a message that points
    // into the middle of one gets the rest of the line instead.
    for (const TOutlineName& name : topic.names)
      if (name.line == start.line && name.begin == start.column)
        return nameRange(name);
    for (const TOutlineReference& reference : topic.references)
      if (reference.line == start.line && reference.open == start.column)
        return referenceRange(reference);
  }
  const auto length = static_cast<int>(document.line(start.line).size());
  // The end never lies before the start: on a line of 10 bytes, a start at 4 gives 4..10 and a
  // start at 12 gives the empty range 12..12.
  return {start, {start.line, std::max(length, start.column)}};
}

TCompileRequest requestFor(const TLspDocument& document, TSymbolStyle form) {
  TCompileRequest request;
  // The path serves as the source's name and as the stem of the two output names; a URI that has
  // no path is used whole. The text comes from the document's bytes, not from a file, and both
  // outputs are asked for in memory.
  request.sourceName = pathOfUri(document.uri()).value_or(document.uri());
  request.sourceBytes = document.bytes();
  request.helpFileName = request.sourceName + ".HLP";
  request.symbolFileName = request.sourceName + ".H";
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  request.symbolForm = form;
  request.diagnosticsForm = TDiagnosticsForm::gnu;
  return request;
}

}  // namespace

TDocumentCompile compileDocument(const TLspDocument& document,
                                 TSymbolStyle form) {
  TCompileResult result = compileHelp(requestFor(document, form));
  TDocumentCompile compile;
  compile.status = result.status;
  compile.diagnostics = std::move(result.diagnostics);
  // The help file is handed on only with status 0, so callers have to test the status before they
  // use it.
  if (result.status == 0) compile.helpFile = std::move(result.helpFile);
  return compile;
}

TDocumentCompile checkDocument(const TLspDocument& document,
                               TSymbolStyle form) {
  TCompileRequest request = requestFor(document, form);
  request.check = true;
  TCompileResult result = checkHelp(request);
  // The check yields messages but no help file, so the document is compiled as well. Status and
  // help file then come from the compile.
  if (result.status == 0) {
    TDocumentCompile compile = compileDocument(document, form);
    compile.diagnostics = std::move(result.diagnostics);
    return compile;
  }
  return {result.status, std::move(result.diagnostics), {}};
}

std::map<TBytePlace, std::string> suggestionsOf(
    const std::vector<TDiagnostic>& diagnostics) {
  std::map<TBytePlace, std::string> suggestions;
  for (const TDiagnostic& diagnostic : diagnostics)
    if (!diagnostic.suggestion.empty() && diagnostic.place.line > 0)
      suggestions.emplace(
          TBytePlace{diagnostic.place.line - 1, diagnostic.place.column - 1},
          diagnostic.suggestion);
  return suggestions;
}

json diagnosticsJson(const TLspDocument& document,
                     const std::vector<TDiagnostic>& diagnostics,
                     const TSourceEncoding& encoding) {
  json result = json::array();
  if (!document.encodingWarning().empty())
    result.push_back({{"range", rangeJson(document, {})},
                      {"severity", severityWarning},
                      {"source", "koru"},
                      {"message", document.encodingWarning()}});
  for (const TDiagnostic& diagnostic : diagnostics) {
    json item = {
        {"range", rangeJson(document, rangeAt(document, diagnostic.place))},
        {"severity", diagnostic.severity == TSeverity::error ? severityError
                                                             : severityWarning},
        {"code", std::string(kindOf(diagnostic).code)},
        {"source", "koru"},
        {"message", shownText(encoding, diagnostic.text)}};
    json related = json::array();
    // Related information must carry a location, so notes without a line are left out.
    for (const TDiagnosticNote& note : diagnostic.notes)
      if (note.place.line > 0)
        related.push_back(
            {{"location",
              locationJson(document, rangeAt(document, note.place))},
             {"message", shownText(encoding, note.text)}});
    if (!related.empty()) item["relatedInformation"] = related;
    result.push_back(std::move(item));
  }
  return result;
}
