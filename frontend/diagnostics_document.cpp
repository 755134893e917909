/*
 * Builds a JSON tree from a list of messages, in one of two layouts, and returns it as indented
 * text. Both layouts take a message's code and name from kindOf and pass message texts, file names
 * and note texts through putText, because the library's dump throws on a string that is not valid
 * UTF-8. The tree is an ordered_json, so keys come out in the order the code sets them, and moving
 * an assignment changes the output. Nothing is kept between calls.
 */
#include "frontend/diagnostics_document.h"

#include <nlohmann/json.hpp>

#include <map>
#include <string_view>

#include "koru_version.h"
#include "translate/diagnostic_codes.h"
#include "util/control_escape.h"
#include "util/utf8_sequence.h"

namespace {

using TJson = nlohmann::ordered_json;

// Two digits for each byte with nothing between them: the bytes E9 41 give "E941".
std::string hexOf(std::string_view bytes) {
  static constexpr char digits[] = "0123456789ABCDEF";
  std::string hex;
  for (const char byte : bytes) {
    // Where char is signed, a byte from 0x80 up is negative, and shifting it would index before
    // the start of digits.
    const auto b = static_cast<unsigned char>(byte);
    hex += digits[b >> 4];
    hex += digits[b & 15];
  }
  return hex;
}

// Sets object[key] to the text as JSON can hold it (see the header).
void putText(TJson& object, const std::string& key, std::string_view bytes) {
  // Escaping comes first, so the loop below checks the very text that is stored.
  const std::string escaped = escapeControls(bytes, TStrayC1::escaped);
  std::string valid;
  bool replaced = false;
  for (std::size_t at = 0; at < escaped.size();) {
    const TUtf8Sequence sequence = utf8SequenceAt(escaped, at);
    if (sequence.length == 0) {
      valid += "\xEF\xBF\xBD";
      replaced = true;
      // Steps over just the one bad byte, so that the next byte gets its own check; without the
      // step a length of 0 would loop forever.
      ++at;
      continue;
    }
    valid.append(escaped, at, sequence.length);
    at += sequence.length;
  }
  object[key] = valid;
  // The hex is of the bytes as passed in, before escaping, so the original can be recovered. "caf"
  // followed by a lone E9 is stored with U+FFFD at the end and "636166E9" beside it. The key's
  // presence tells a reader that something was replaced.
  if (replaced) object[key + "Hex"] = hexOf(bytes);
}

// SARIF uses the same two words for its levels, so both layouts share this.
const char* severityName(TSeverity severity) {
  return severity == TSeverity::error ? "error" : "warning";
}

// file, line, column, endColumn of a place in the source; nothing for none.
void putPlace(TJson& object, const TMessageStyle& style,
              const TSourcePlace& place) {
  if (place.line <= 0) return;
  putText(object, "file", style.sourceFileName);
  object["line"] = place.line;
  object["column"] = place.column;
  object["endColumn"] = place.column + 1;
}

TJson jsonDocument(const TMessageStyle& style,
                   const std::vector<TDiagnostic>& messages) {
  TJson list = TJson::array();
  int errors = 0;
  for (const TDiagnostic& message : messages) {
    const TDiagnosticKind& kind = kindOf(message);
    TJson item;
    item["severity"] = severityName(message.severity);
    item["code"] = kind.code;
    item["name"] = kind.name;
    putText(item, "message", message.text);
    putPlace(item, style, message.place);
    TJson notes = TJson::array();
    for (const TDiagnosticNote& note : message.notes) {
      TJson n;
      putText(n, "message", note.text);
      putPlace(n, style, note.place);
      notes.push_back(std::move(n));
    }
    // Notes and suggestions are set even when empty, so a reader can rely on finding both arrays.
    item["notes"] = std::move(notes);
    TJson suggestions = TJson::array();
    if (!message.suggestion.empty()) {
      TJson s;
      putText(s, "replacement", message.suggestion);
      putPlace(s, style, message.place);
      suggestions.push_back(std::move(s));
    }
    item["suggestions"] = std::move(suggestions);
    list.push_back(std::move(item));
    if (message.severity == TSeverity::error) ++errors;
  }
  TJson document;
  document["tool"] = "koru";
  document["version"] = koruVersion;
  document["diagnostics"] = std::move(list);
  document["errors"] = errors;
  // What is not an error counts as a warning: 5 messages with 2 errors give 3.
  document["warnings"] = static_cast<int>(messages.size()) - errors;
  return document;
}

// Does not check the place: callers must pass one whose line is above 0, as SARIF counts lines
// from 1.
TJson sarifLocation(const TMessageStyle& style, const TSourcePlace& place) {
  TJson artifact;
  putText(artifact, "uri", style.sourceFileName);
  TJson region;
  region["startLine"] = place.line;
  region["startColumn"] = place.column;
  region["endColumn"] = place.column + 1;
  TJson location;
  location["physicalLocation"]["artifactLocation"] = std::move(artifact);
  location["physicalLocation"]["region"] = std::move(region);
  return location;
}

TJson sarifDocument(const TMessageStyle& style,
                    const std::vector<TDiagnostic>& messages) {
  // Keeps one entry for each code, sorted by code, whatever the order of the messages. The views
  // own no text, so the strings that kindOf leads to must last until ruleList is built.
  std::map<std::string_view, std::string_view> rules;
  TJson results = TJson::array();
  for (const TDiagnostic& message : messages) {
    const TDiagnosticKind& kind = kindOf(message);
    rules.emplace(kind.code, kind.name);
    TJson result;
    result["ruleId"] = kind.code;
    result["level"] = severityName(message.severity);
    putText(result["message"], "text", message.text);
    if (message.place.line > 0)
      result["locations"] = TJson::array({sarifLocation(style, message.place)});
    TJson related = TJson::array();
    for (const TDiagnosticNote& note : message.notes) {
      // A note without a place is dropped here, while the json layout keeps its text.
      if (note.place.line <= 0) continue;
      TJson location = sarifLocation(style, note.place);
      location["id"] = related.size();
      putText(location["message"], "text", note.text);
      related.push_back(std::move(location));
    }
    if (!related.empty()) result["relatedLocations"] = std::move(related);
    results.push_back(std::move(result));
  }
  TJson ruleList = TJson::array();
  // A braced list of pairs that start with strings becomes a JSON object, not an array of arrays.
  for (const auto& [code, name] : rules)
    ruleList.push_back(TJson{{"id", code}, {"name", name}});
  TJson driver;
  driver["name"] = "koru";
  driver["version"] = koruVersion;
  driver["rules"] = std::move(ruleList);
  TJson run;
  run["tool"]["driver"] = std::move(driver);
  run["results"] = std::move(results);
  TJson document;
  document["$schema"] = "https://json.schemastore.org/sarif-2.1.0.json";
  document["version"] = "2.1.0";
  document["runs"] = TJson::array({std::move(run)});
  return document;
}

}  // namespace

std::string diagnosticsDocument(const TMessageStyle& style,
                                const std::vector<TDiagnostic>& messages) {
  const TJson document = style.form == TDiagnosticsForm::sarif
                             ? sarifDocument(style, messages)
                             : jsonDocument(style, messages);
  return document.dump(2) + "\n";
}
