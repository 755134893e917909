/*
 * Checks a help file and prints the findings as they come, loading symbols first so that the check
 * can use them. A symbol file named in the options must load, or its error reaches the caller.
 */
#include "viewer/check_mode.h"

#include <cstdio>
#include <memory>

#include "helpfile/help_check.h"
#include "platform/file_system.h"
#include "util/control_escape.h"
#include "viewer/view_session.h"

int runCheck(const TViewOptions& options) {
  std::unique_ptr<TSymbolFile> symbols;
  std::string symbolProblem;
  if (!options.symbolFile.empty()) {
    symbols = std::make_unique<TSymbolFile>(options.symbolFile);
  } else if (const std::string beside = symbolFileBeside(options.helpFile);
             pathExists(beside)) {
    try {
      symbols =
          std::make_unique<TSymbolFile>(beside, TSymbolFileOrigin::beside);
    } catch (const TSymbolFileRefusal&) {
      // A refusal is passed on, while other help errors become a warning below.
      throw;
    } catch (const THelpError& e) {
      symbolProblem = e.text() + "; its names are not checked";
    }
  }
  // Each finding is written as it is found; none is kept.
  THelpCheckReport shown;
  // Serves only to word findings, since the real report does not exist until checkHelpFile()
  // returns.
  shown.file = options.helpFile;
  const auto print = [&](const TCheckFinding& finding) {
    std::printf(
        "%s\n",
        escapeControls(shown.message(finding), TStrayC1::escaped).c_str());
  };
  THelpCheckReport report =
      checkHelpFile(options.helpFile, symbols.get(), print);
  if (!symbolProblem.empty()) {
    print({TFindingKind::warning, -1,
           symbolFileBeside(options.helpFile) + ": " + symbolProblem});
    // This finding did not come from checkHelpFile(), so it is counted by hand before the totals
    // are read.
    ++report.passedWarnings;
  }
  std::printf("%s\n", report.summary().c_str());
  if (report.errorCount() > 0) return 1;
  return options.strict && report.warningCount() > 0 ? 1 : 0;
}
