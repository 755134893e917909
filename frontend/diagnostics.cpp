#include "frontend/diagnostics.h"

#include <cstdio>

#include "platform/process.h"
#include "util/control_escape.h"

std::string helpFileName;
std::int32_t lineNumber = 0;
TDiagnosticsForm diagnosticsForm = TDiagnosticsForm::classic;
std::string sourceFileName;
std::int32_t sourceLine = 0;
std::int32_t sourceColumn = 0;
void (*beforeMessage)() = nullptr;

namespace {

// Writes the line with the line feed it lacks. The file names and the
// source text it quotes reach a terminal, so their controls are escaped.
void writeLine(const std::string& line, std::FILE* stream) {
  if (beforeMessage != nullptr) beforeMessage();
  const std::string shown = escapeControls(line) + '\n';
  std::fwrite(shown.data(), 1, shown.size(), stream);
}

void emitClassic(std::string_view kind, std::int32_t counter,
                 std::string_view text) {
  std::string line;
  line.reserve(kind.size() + helpFileName.size() + text.size() + 24);
  line.append(kind).append(": ").append(helpFileName);
  if (counter > 0)
    line.append("(").append(std::to_string(counter)).append("): ");
  else
    line.append(" ");
  line.append(text);
  writeLine(line, stdout);
}

void emitGnu(std::string_view kind, const TSourcePlace& place,
             std::string_view text) {
  std::string line;
  if (place.line > 0)
    line.append(sourceFileName)
        .append(":")
        .append(std::to_string(place.line))
        .append(":")
        .append(std::to_string(place.column));
  else
    line.append("koru");
  line.append(": ");
  for (const char c : kind)
    line += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  line.append(": ").append(text);
  // The banner on standard output comes first on a shared terminal.
  std::fflush(stdout);
  writeLine(line, stderr);
}

}  // namespace

TSourcePlace placeInLine(std::int32_t index) {
  return {lineNumber, sourceLine, sourceColumn + index + 1};
}

TSourcePlace placeless() {
  return {lineNumber, 0, 0};
}

void emitMessageAt(std::string_view kind, const TSourcePlace& place,
                   std::string_view text) {
  if (diagnosticsForm == TDiagnosticsForm::gnu)
    emitGnu(kind, place, text);
  else
    emitClassic(kind, place.counter, text);
}

void emitMessage(std::string_view kind, std::string_view text) {
  emitMessageAt(kind, placeInLine(0), text);
}

void reportError(std::string_view text) {
  reportErrorAt(placeInLine(0), text);
}

void reportErrorAt(const TSourcePlace& place, std::string_view text) {
  emitMessageAt("Error", place, text);
  exitProcess(1);
}

void reportWarning(std::string_view text) {
  reportWarningAt(placeInLine(0), text);
}

void reportWarningAt(const TSourcePlace& place, std::string_view text) {
  emitMessageAt("Warning", place, text);
}

void reportNote(const TSourcePlace& place, std::string_view text) {
  if (diagnosticsForm == TDiagnosticsForm::gnu) emitGnu("note", place, text);
}
