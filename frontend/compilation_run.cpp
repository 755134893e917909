#include "frontend/compilation_run.h"

#include <exception>

#include "platform/process.h"
#include "translate/compile_help.h"

int runCompilation(const TMessageStyle& style, TSymbolStyle symbolForm,
                   const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName) {
  TCompileRequest request;
  request.sourceName = sourceName;
  request.helpFileName = helpName;
  request.symbolFileName = symbolName;
  request.symbolForm = symbolForm;
  request.diagnosticsForm = style.form;
  request.keepNamesToTheEnd = true;
  request.onDiagnostic = [&style](const TDiagnostic& message) {
    printDiagnostic(style, message);
  };
  const TCompileResult result = compileHelp(request);
  // The program's main ends on the libraries' errors as they say.
  if (result.ending) std::rethrow_exception(result.ending);
  if (result.status != 0) exitProcess(result.status);
  return 0;
}
