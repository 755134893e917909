#pragma once

#include <string>
#include <string_view>

#include "translate/diagnostics.h"

// How the program prints its messages: the form, and the names the lines
// show as far as the run has settled them.
struct TMessageStyle {
  TDiagnosticsForm form = TDiagnosticsForm::classic;
  std::string sourceFileName;  // as given on the command line
  std::string helpFileName;    // empty until derived
};

// Writes the message's lines: the message, then, in the gnu form, its
// notes. Classic, on standard output:
//   "<kind>: <helpFileName>(<counter>): <text>"  when counter > 0,
//   "<kind>: <helpFileName> <text>"              otherwise.
// Gnu, on standard error, with the kind in lower case:
//   "<sourceFileName>:<line>:<column>: <kind>: <text>"  at a place,
//   "koru: <kind>: <text>"                              otherwise.
void printDiagnostic(const TMessageStyle& style, const TDiagnostic& message);
