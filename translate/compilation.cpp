/*
 * Sets up and clears the shared state of a thread's compile, and keeps its messages in order with
 * refused writes of the help file. The constructor resets the shared variables and registers the
 * object; the destructor undoes both. Each report first settles the file, whose failure handler
 * calls helpFileRefused; that reports at once or, while deferring, leaves the refusal to
 * stopIfRefused.
 */
#include "translate/compilation.h"

#include <stdexcept>
#include <utility>

#include "objstream/file_buffer.h"
#include "translate/header_parser.h"
#include "translate/line_reader.h"
#include "translate/name_table.h"
#include "translate/paragraph_reader.h"

thread_local constinit TCompilation* compilationOfThread = nullptr;

namespace {

// The state shared by name, as a compile starts with it.
void startSharedState(const std::string& helpName) {
  lineBuffer[0] = '\0';
  linePending = false;
  lineNumber = 0;
  helpFileName = helpName;
  contextCounter = 2;
  paraText = nullptr;
  paraLength = 0;
  linkNotes = TLinkList{};
  theNameTable = nullptr;
}

}  // namespace

TCompilation::TCompilation(TCompileSettings aSettings)
    : settings(std::move(aSettings)) {
  // Tested before anything is reset, so a second compile on the thread throws without disturbing
  // the running one.
  if (compilationOfThread != nullptr)
    throw std::logic_error("a thread runs one compile at a time");
  startSharedState(settings.helpFileName);
  compilationOfThread = this;
}

TCompilation::~TCompilation() {
  // Saved because startSharedState sets theNameTable to null.
  TNameTable* const names = theNameTable;
  if (!settings.keepNamesToTheEnd) discardNameTable();
  startSharedState({});
  // Still reachable, so that a leak check does not count it.
  if (settings.keepNamesToTheEnd) theNameTable = names;
  compilationOfThread = nullptr;
}

void TCompilation::report(TDiagnostic diagnostic) {
  settleHelpFile();
  ++(diagnostic.severity == TSeverity::error ? errors : warnings);
  if (settings.onDiagnostic)
    settings.onDiagnostic(diagnostic);
  else
    diagnostics.push_back(std::move(diagnostic));
}

void TCompilation::settleHelpFile() {
  if (helpFile != nullptr) helpFile->settleWrites();
}

void TCompilation::helpFileRefused(std::int32_t counter) {
  if (deferring) {
    if (!refused) refusedAt = counter;
    refused = true;
    return;
  }
  // The message itself must not wait for the file again.
  helpFile = nullptr;
  TSourcePlace place = placeless();
  place.counter = counter;
  reportErrorAt(place, "File " + settings.helpFileName + " cannot be written.");
}

void TCompilation::stopIfRefused() {
  // Cleared first, or helpFileRefused would store the refusal again instead of reporting it.
  deferring = false;
  if (refused) {
    refused = false;
    helpFileRefused(refusedAt);
  }
}

void TCompilation::recoverFrom(TDiagnostic error) {
  report(std::move(error));
  // report has already counted this error, so a limit of 1 stops at the first.
  if (settings.errorLimit > 0 && errors >= settings.errorLimit)
    throw TErrorLimitReached{};
}
