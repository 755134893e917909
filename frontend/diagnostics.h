#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "translate/diagnostics.h"

// How the program prints its messages: the form, and the names the lines
// show as far as the run has settled them.
struct TMessageStyle {
  TDiagnosticsForm form = TDiagnosticsForm::classic;
  std::string sourceFileName;  // as given on the command line
  std::string helpFileName;    // empty until derived
  // A check shows its suggestions in the classic form too, each on a line
  // of its own after the message:
  //   "Note: <helpFileName>(<counter>): did you mean "<name>"?"
  // with the counter of the name's definition.
  bool check = false;
  // The json and sarif forms gather the messages here, for the document
  // that printGathered writes once the run ends.
  std::vector<TDiagnostic>* gathered = nullptr;
};

// Whether the form writes lines of text, as against one document.
inline bool writesLines(TDiagnosticsForm form) {
  return form == TDiagnosticsForm::classic || form == TDiagnosticsForm::gnu;
}

// The message's lines, each with its line feed: the message, then, in the
// gnu form, its notes; controls in them are escaped. Classic:
//   "<kind>: <helpFileName>(<counter>): <text>"  when counter > 0,
//   "<kind>: <helpFileName> <text>"              otherwise.
// Gnu, with the kind in lower case:
//   "<sourceFileName>:<line>:<column>: <kind>: <text>"  at a place,
//   "koru: <kind>: <text>"                              otherwise.
std::string formatDiagnostic(const TMessageStyle& style,
                             const TDiagnostic& message);

// Writes the lines of formatDiagnostic: the classic form on standard
// output, the gnu form on standard error. The json and sarif forms gather
// the message instead (or, with nowhere to gather it, write a document of
// it alone).
void printDiagnostic(const TMessageStyle& style, const TDiagnostic& message);

// In the json and sarif forms, writes the document of the messages
// gathered to standard output, and forgets them.
void printGathered(const TMessageStyle& style);
