#include "frontend/diagnostics.h"

#include <cstdio>

#include "util/control_escape.h"

namespace {

// Writes the line with the line feed it lacks. The file names and the
// source text it quotes reach a terminal, so their controls are escaped.
void writeLine(const std::string& line, std::FILE* stream) {
  const std::string shown = escapeControls(line) + '\n';
  std::fwrite(shown.data(), 1, shown.size(), stream);
}

void printClassic(const TMessageStyle& style, std::string_view kind,
                  std::int32_t counter, std::string_view text) {
  std::string line;
  line.reserve(kind.size() + style.helpFileName.size() + text.size() + 24);
  line.append(kind).append(": ").append(style.helpFileName);
  if (counter > 0)
    line.append("(").append(std::to_string(counter)).append("): ");
  else
    line.append(" ");
  line.append(text);
  writeLine(line, stdout);
}

void printGnu(const TMessageStyle& style, std::string_view kind,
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
  // The banner on standard output comes first on a shared terminal.
  std::fflush(stdout);
  writeLine(line, stderr);
}

}  // namespace

void printDiagnostic(const TMessageStyle& style, const TDiagnostic& message) {
  const bool error = message.severity == TSeverity::error;
  if (style.form == TDiagnosticsForm::classic) {
    printClassic(style, error ? "Error" : "Warning", message.place.counter,
                 message.text);
    return;
  }
  printGnu(style, error ? "error" : "warning", message.place, message.text);
  for (const TDiagnosticNote& note : message.notes)
    printGnu(style, "note", note.place, note.text);
}
