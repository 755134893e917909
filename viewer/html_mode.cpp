#include "viewer/html_mode.h"

#include <cstdio>

#include "helpfile/help_check.h"
#include "platform/file_system.h"
#include "platform/heap_limits.h"
#include "util/control_escape.h"
#include "viewer/html_site.h"
#include "viewer/view_session.h"

int runHtml(const TViewOptions& options) {
  // Damage stops the export before anything is written; what the checker
  // only warns about (references to no topic, topics no name reaches) the
  // site shows as it is.
  THelpCheckReport shown;
  shown.file = options.helpFile;
  bool flushed = false;
  const THelpCheckReport report = checkHelpFile(
      options.helpFile, nullptr,
      [&](const TCheckFinding& finding) {
        if (finding.kind != TFindingKind::error) return;
        if (!flushed) std::fflush(stdout);
        flushed = true;
        std::fprintf(
            stderr, "%s\n",
            escapeControls(shown.message(finding), TStrayC1::escaped).c_str());
      },
      TCheckScope::errorsOnly);
  if (report.errorCount() > 0) return 1;
  TViewSession session(options);
  std::span<const TSymbol> names;
  if (session.symbols() != nullptr) {
    names = session.symbols()->symbols();
  } else if (pathExists(symbolFileBeside(options.helpFile))) {
    // A symbol file that is there but unreadable must not pass unnoticed.
    std::fprintf(
        stderr, "koru-view: %s; topics are named by number\n",
        escapeControls(session.symbolProblem(), TStrayC1::escaped).c_str());
  }
  // The threads that build pages would each keep the room of the largest
  // page they built.
  returnLargeBlocksAtOnce();
  const std::string symbolFile = options.symbolFile.empty()
                                     ? symbolFileBeside(options.helpFile)
                                     : options.symbolFile;
  const std::vector<std::string> warnings = writeHtmlSite(
      session.reader(), names, session.titles(), session.decoder(),
      {options.outDir,
       options.title,
       options.lang,
       options.force,
       {options.helpFile, symbolFile},
       options.maxPages,
       {},
       report.unreached});
  for (const std::string& warning : warnings)
    std::fprintf(stderr, "koru-view: %s\n",
                 escapeControls(warning, TStrayC1::escaped).c_str());
  return 0;
}
