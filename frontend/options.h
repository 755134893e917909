#pragma once

#include <string>

#include "translate/diagnostics.h"
#include "translate/symbol_writer.h"

// What the leading options of a command line ask for.
struct TOptions {
  bool help = false;     // -h, --help
  bool version = false;  // --version
  bool force = false;    // -f, --force: replace outputs without asking
  bool quiet = false;    // -q, --quiet: no banner
  bool check = false;    // -n, --check: every problem, no file written
  int errorLimit = 100;  // --error-limit=N: a check stops after N errors
  TSymbolStyle symbolForm = TSymbolStyle::constList;  // --symbol-form=FORM
  TDiagnosticsForm diagnostics = TDiagnosticsForm::classic;  // --diagnostics=
  std::string error;  // about the first option not understood, if any
  int firstName = 1;  // index of the first file name in argv
};

// Options are the leading arguments that begin with "-" and are longer than
// "-" itself; "--" ends them, and so does the first file name. A lone "-"
// is a file name.
//   {"koru", "-q", "a.txt", "-f"}    => quiet, firstName 2
//   {"koru", "--", "-f.txt"}         => firstName 2
//   {"koru", "--symbol-form=c", "a"} => cHeader, firstName 2
//   {"koru", "-x"}                   => error "Unknown option -x"
TOptions parseOptions(int argc, char** argv);

// The lines that --help adds after the usage text.
extern const char optionsText[];
