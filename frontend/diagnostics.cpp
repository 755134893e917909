/*
 * Formats diagnostics and sends them where their form belongs. In the two line forms,
 * printDiagnostic writes the text at once; in the others it only adds the message to the list
 * behind style.gathered, which printGathered later writes as one document. That call must come
 * after the last message, or gathered ones never reach the output. The caller owns the list and
 * must keep it alive for both calls.
 */
#include "frontend/diagnostics.h"

#include <cstdio>

#include "frontend/diagnostics_document.h"
#include "util/control_escape.h"

namespace {

// The line with its line feed. The file names and the source text it quotes
// reach a terminal, so their controls are escaped.
std::string shownLine(const std::string& line) {
  // The line feed goes on after the escaping, so it stays a real line end.
  return escapeControls(line) + '\n';
}

std::string classicLine(const TMessageStyle& style, std::string_view kind,
                        std::int32_t counter, std::string_view text) {
  std::string line;
  // The 24 covers the rest: ": ", "(" and "): " take 6 bytes, a positive 32-bit counter at most 10
  // digits.
  line.reserve(kind.size() + style.helpFileName.size() + text.size() + 24);
  line.append(kind).append(": ").append(style.helpFileName);
  if (counter > 0)
    line.append("(").append(std::to_string(counter)).append("): ");
  else
    line.append(" ");
  line.append(text);
  return shownLine(line);
}

std::string gnuLine(const TMessageStyle& style, std::string_view kind,
                    const TSourcePlace& place, std::string_view text) {
  std::string line;
  if (place.line > 0)
    line.append(style.sourceFileName)
        .append(":")
        .append(std::to_string(place.line))
        .append(":")
        .append(std::to_string(place.column));
  else
    line.append("koru");
  line.append(": ").append(kind).append(": ").append(text);
  return shownLine(line);
}

}  // namespace

std::string formatDiagnostic(const TMessageStyle& style,
                             const TDiagnostic& message) {
  const bool error = message.severity == TSeverity::error;
  if (style.form == TDiagnosticsForm::classic) {
    std::string lines = classicLine(style, error ? "Error" : "Warning",
                                    message.place.counter, message.text);
    // The first note must be the one at the suggested name's definition, since its counter is
    // shown: suggestion B with a first note at counter 4 gives "(4): did you mean "B"?". The test
    // for notes also guards front(), which is undefined on an empty list.
    if (style.check && !message.suggestion.empty() && !message.notes.empty())
      lines += classicLine(style, "Note", message.notes.front().place.counter,
                           "did you mean \"" + message.suggestion + "\"?");
    return lines;
  }
  std::string lines =
      gnuLine(style, error ? "error" : "warning", message.place, message.text);
  for (const TDiagnosticNote& note : message.notes)
    lines += gnuLine(style, "note", note.place, note.text);
  return lines;
}

void printDiagnostic(const TMessageStyle& style, const TDiagnostic& message) {
  if (!writesLines(style.form)) {
    if (style.gathered != nullptr) {
      style.gathered->push_back(message);
      return;
    }
    const std::string document = diagnosticsDocument(style, {message});
    std::fwrite(document.data(), 1, document.size(), stdout);
    return;
  }
  const std::string lines = formatDiagnostic(style, message);
  if (style.form == TDiagnosticsForm::classic) {
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return;
  }
  // The banner on standard output comes first on a shared terminal.
  std::fflush(stdout);
  std::fwrite(lines.data(), 1, lines.size(), stderr);
}

void printGathered(const TMessageStyle& style) {
  if (writesLines(style.form) || style.gathered == nullptr) return;
  const std::string document = diagnosticsDocument(style, *style.gathered);
  std::fwrite(document.data(), 1, document.size(), stdout);
  // A second call then writes a document with an empty list instead of repeating these messages.
  style.gathered->clear();
}
