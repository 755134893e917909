/*
 * Finds the kind of a message by comparing its severity and text with one constant table. The
 * table is read in order and the first entry that fits wins, so kindOf depends both on that order
 * and on the exact wording of the messages. diagnosticKinds hands out the same table whole.
 */
#include "translate/diagnostic_codes.h"

#include <iterator>

namespace {

using enum TAfterError;
// The using enum above covers TAfterError alone, so the severities get their short names here.
constexpr TSeverity error = TSeverity::error;
constexpr TSeverity warning = TSeverity::warning;

// A text that starts with "File " is told by what follows the name, so
// those kinds are matched by their end instead (see kindOf).
constexpr TDiagnosticKind kinds[] = {
    {"K001", "source-not-found", error, " not found.", endsCheck},
    {"K002", "cannot-read", error, " cannot be read", endsCheck},
    {"K003", "cannot-create", error, " cannot be created", endsCheck},
    {"K004", "cannot-write", error, " cannot be written", endsCheck},
    {"K005", "shared-file", error, " is also the ", endsCheck},
    {"K006", "name-too-long", error, "File name too long", endsCheck},
    {"K007", "out-of-memory", error, "Out of memory", endsCheck},
    {"K101", "redefinition", error, "Redefinition of ", nextHeader},
    {"K102", "topic-expected", error, "TOPIC expected", nextHeader},
    {"K103", "name-expected", error, "Expected topic definition", nextHeader},
    {"K104", "number-expected", error, "Expected numeric", nextHeader},
    {"K105", "context-out-of-range", error, "Context number ", nextHeader},
    {"K106", "not-an-identifier", error, "Topic name ", nextHeader},
    {"K107", "text-too-long", error, "Text too long", nextHeader},
    {"K108", "unterminated-reference", error, "Unterminated topic reference.",
     restOfLine},
    {"K109", "nul-character", error, "Unexpected NUL character", nextHeader},
    {"K110", "too-many-names", error, "Too many topic names", endsCheck},
    {"K111", "too-many-paragraphs", error, "Too many paragraphs", endsCheck},
    {"K112", "too-many-references", error, "Too many cross references",
     endsCheck},
    {"K201", "unresolved-reference", warning, "Unresolved forward reference",
     endsCheck},
    {"K202", "text-before-header", warning,
     "Text before the first topic header", endsCheck},
    {"K203", "long-line", warning, "Line of 255 characters", endsCheck},
    {"K204", "text-after-end-mark", warning, "Text after character 26",
     endsCheck},
    {"K205", "context-hidden", warning, "Context number ", endsCheck},
    {"K206", "text-after-names", warning, "Text after the topic names",
     endsCheck},
    {"K207", "context-wrapped", warning, "Context number ", endsCheck},
    {"K208", "not-an-identifier", warning, "Topic name ", endsCheck},
    {"K209", "empty-reference-text", warning, "Reference to ", endsCheck},
    {"K210", "late-option", warning, "\"", endsCheck},
};

bool matches(const TDiagnosticKind& kind, std::string_view text) {
  // Codes compare as text, so K001 to K007 are looked for anywhere in the message: in "File a.txt
  // cannot be read." the name stands before the part that tells the kind. From K101 on, the
  // message must begin with the entry's text.
  if (kind.code < "K100") return text.find(kind.textStart) != text.npos;
  return text.starts_with(kind.textStart);
}

}  // namespace

// The span views a static table, so it stays valid after the call.
std::span<const TDiagnosticKind> diagnosticKinds() {
  return kinds;
}

// The warning "Context number 70000 is taken as 4464" passes over K105, which is an error, and
// K205, as it lacks " hides ", and ends at K207.
const TDiagnosticKind& kindOf(const TDiagnostic& message) {
  const std::string_view text = message.text;
  for (const TDiagnosticKind& kind : kinds) {
    // Severity keeps apart kinds that start alike, such as K106 and K208.
    if (kind.severity != message.severity || !matches(kind, text)) continue;
    // Two warnings start alike: the hiding one names the earlier topic.
    if (kind.code == "K205" && text.find(" hides ") == text.npos) continue;
    return kind;
  }
  return unknownDiagnosticKind;
}
