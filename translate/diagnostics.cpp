/*
 * Turns errors into a thrown TCompileStop and hands warnings to the compilation. The shorter calls
 * work out a place or a text and pass on to reportErrorAt or reportWarningAt, where keptNotes
 * decides whether notes stay. The file name and line counter are kept per thread, so compiles on
 * different threads do not mix them.
 */
#include "translate/diagnostics.h"

#include <cstring>
#include <utility>

#include "translate/compilation.h"

thread_local std::string helpFileName;
thread_local constinit std::int32_t lineNumber = 0;

namespace {

// Notes point at places that only the gnu form keeps.
std::vector<TDiagnosticNote> keptNotes(const TCompilation* compilation,
                                       std::vector<TDiagnosticNote> notes) {
  if (compilation == nullptr || !compilation->keepsPlaces()) notes.clear();
  return notes;
}

}  // namespace

TSourcePlace placeless() {
  // Line and column 0 mark no place; the counter is still carried along.
  return {lineNumber, 0, 0};
}

void reportError(std::string_view text) {
  // Outside a compile (a program's own checks) no line was read.
  reportErrorAt(runningCompilation() != nullptr ? placeInLine(0) : placeless(),
                text);
}

void reportErrorAt(const TSourcePlace& place, std::string_view text,
                   std::vector<TDiagnosticNote> notes) {
  TCompilation* compilation = runningCompilation();
  // A refused write of the help file, told first, ends the compile instead.
  if (compilation != nullptr) compilation->settleHelpFile();
  // The text is copied because the exception can outlive the characters the caller's view points
  // at.
  throw TCompileStop(errorStatus, {TSeverity::error, std::string(text), place,
                                   keptNotes(compilation, std::move(notes))});
}

void reportFileError(const std::string& name, std::string_view what,
                     int reason) {
  const TCompilation* compilation = runningCompilation();
  std::string text = "File " + name + " " + std::string(what);
  // Outside a compile there is no form to ask for, so the text ends in a full stop, as it does for
  // reason 0.
  if (reason != 0 && compilation != nullptr &&
      compilation->settings.diagnosticsForm != TDiagnosticsForm::classic)
    text.append(": ").append(std::strerror(reason));
  else
    text.append(".");
  reportError(text);
}

void reportErrorAndGoOn(const TSourcePlace& place, std::string_view text) {
  TCompilation* compilation = runningCompilation();
  if (compilation == nullptr || !compilation->settings.recover)
    reportErrorAt(place, text);
  // Reached only with a compilation set to recover, since reportErrorAt throws and does not
  // return.
  compilation->recoverFrom({TSeverity::error, std::string(text), place, {}});
}

void reportWarning(std::string_view text) {
  reportWarningAt(placeInLine(0), text);
}

void reportWarningAt(const TSourcePlace& place, std::string_view text,
                     std::vector<TDiagnosticNote> notes) {
  TCompilation& compilation = thisCompilation();
  compilation.report({TSeverity::warning, std::string(text), place,
                      keptNotes(&compilation, std::move(notes))});
}
