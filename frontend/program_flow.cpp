#include "frontend/program_flow.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "frontend/compilation_run.h"
#include "frontend/diagnostics.h"
#include "frontend/file_names.h"
#include "frontend/options.h"
#include "frontend/overwrite_prompt.h"
#include "koru_version.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "translate/compile_help.h"
#include "translate/symbol_writer.h"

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

// Ends the run with the usage text after what the options asked for.
[[noreturn]] void settleOptions(const TOptions& options,
                                const TMessageStyle& style) {
  if (!options.error.empty()) {
    printDiagnostic(style, {TSeverity::error, options.error, placeless(), {}});
    printGathered(style);
    std::fputs(usageText, stdout);
    exitProcess(1);
  }
  std::fputs(usageText, stdout);
  std::fputs(optionsText, stdout);
  exitProcess(0);
}

// A name after the source that looks like an option is most likely one
// given too late; it is still taken as a file name, as always, but said. A
// "--" before the names says they are meant.
void warnOfLateOptions(int argc, char** argv, int firstName,
                       const TMessageStyle& style) {
  if (firstName > 1 && std::string_view(argv[firstName - 1]) == "--") return;
  for (int n = firstName + 1; n < argc; ++n) {
    const std::string_view name = argv[n];
    if (name.size() > 1 && name.front() == '-')
      printDiagnostic(style, {TSeverity::warning,
                              "\"" + std::string(name) +
                                  "\" is taken as a file name; options go "
                                  "before the source",
                              placeless(),
                              {}});
  }
}

// The program up to the compile, whose messages are printed in `style`;
// errors come as a TCompileStop.
int runProgram(int argc, char** argv, TMessageStyle& style) {
  const TOptions options = parseOptions(argc, argv);
  style.form = options.diagnostics;
  if (options.version && options.error.empty() && !options.help) {
    std::printf("koru %s\n", koruVersion);
    exitProcess(0);
  }
  // A document on standard output is all that goes there.
  if (!options.quiet && writesLines(options.diagnostics))
    std::fputs(banner, stdout);
  if (options.help || !options.error.empty()) settleOptions(options, style);
  const int names = argc - options.firstName;
  char** name = argv + options.firstName;
  if (names < 1) {
    std::fputs(usageText, stdout);
    exitProcess(1);
  }
  const std::string sourceName =
      withExtension(name[0], sourceExtension, keepExtension);
  warnOfLateOptions(argc, argv, options.firstName, style);
  if (!pathLeadsSomewhere(sourceName))
    reportError("File " + sourceName + " not found.");
  style.sourceFileName = sourceName;
  const std::string helpName =
      names > 1 ? withExtension(name[1], helpExtension, keepExtension)
                : withExtension(sourceName, helpExtension, replaceExtension);
  style.helpFileName = helpName;
  // Without a third name the symbol file follows the help file, not the
  // source.
  const std::string symbolName =
      names > 2 ? withExtension(name[2], symbolExtension, keepExtension)
                : withExtension(helpName, symbolExtension, replaceExtension);
  // Asking about a file that is also the source would be asking the wrong
  // question.
  refuseSharedFiles(sourceName, helpName, symbolName);
  style.check = options.check;
  if (options.check)
    return runCheck(style, options.symbolForm, options.errorLimit, sourceName,
                    helpName, symbolName);
  if (!options.force) {
    askOverwrite(helpName);
    askOverwrite(symbolName);
  }
  return runCompilation(style, options.symbolForm, sourceName, helpName,
                        symbolName);
}

}  // namespace

int koruMain(int argc, char** argv) {
  TMessageStyle style;
  std::vector<TDiagnostic> gathered;
  style.gathered = &gathered;
  try {
    const int status = runProgram(argc, argv, style);
    printGathered(style);
    return status;
  } catch (const TCompileStop& stop) {
    printDiagnostic(style, stop.message);
    printGathered(style);
    exitProcess(stop.status);
  }
}
