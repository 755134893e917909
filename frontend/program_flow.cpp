#include "frontend/program_flow.h"

#include <cstdio>
#include <string>

#include "frontend/compilation_run.h"
#include "frontend/diagnostics.h"
#include "frontend/file_names.h"
#include "frontend/overwrite_prompt.h"
#include "platform/file_system.h"
#include "platform/process.h"

namespace {

constexpr char banner[] = "Help Compiler  Version 1.0\n";

constexpr char usageText[] =
    "\n"
    "  Syntax  KORU <Help text>[.TXT] [<Help file>[.HLP] [<Symbol file>[.H]]\n"
    "\n"
    "     Help text   = Help file source\n"
    "     Help file   = Compiled help file\n"
    "     Symbol file = An include file containing all the screen names as "
    "const's\n";

constexpr char sourceExtension[] = ".TXT";
constexpr char helpExtension[] = ".HLP";
constexpr char symbolExtension[] = ".H";

}  // namespace

int koruMain(int argc, char** argv) {
  std::fputs(banner, stdout);
  if (argc < 2) {
    std::fputs(usageText, stdout);
    exitProcess(1);
  }
  const std::string sourceName =
      withExtension(argv[1], sourceExtension, keepExtension);
  if (!pathLeadsSomewhere(sourceName))
    reportError("File " + sourceName + " not found.");
  helpFileName =
      argc > 2 ? withExtension(argv[2], helpExtension, keepExtension)
               : withExtension(sourceName, helpExtension, replaceExtension);
  askOverwrite(helpFileName);
  // Without a third argument the symbol file follows the help file, not the
  // source.
  const std::string symbolName =
      argc > 3 ? withExtension(argv[3], symbolExtension, keepExtension)
               : withExtension(helpFileName, symbolExtension, replaceExtension);
  askOverwrite(symbolName);
  return runCompilation(sourceName, helpFileName, symbolName);
}
