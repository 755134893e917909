/*
 * Runs a compile or a check of one help source and hands back the status the library reports. Both
 * start from the same request, whose callback prints messages while the work runs. An exception
 * kept in the result is thrown again here, so in that case neither a summary nor a status comes
 * out.
 */
#include "frontend/compilation_run.h"

#include <cstdio>
#include <exception>
#include <string>

#include "translate/compile_help.h"

namespace {

// A compile of the program's files that prints each message as it is made.
TCompileRequest requestFor(const TMessageStyle& style, TSymbolStyle symbolForm,
                           const std::string& sourceName,
                           const std::string& helpName,
                           const std::string& symbolName) {
  TCompileRequest request;
  request.sourceName = sourceName;
  request.helpFileName = helpName;
  request.symbolFileName = symbolName;
  request.symbolForm = symbolForm;
  request.diagnosticsForm = style.form;
  request.keepNamesToTheEnd = true;
  // Holds style by reference, so the request must not outlive the caller's object; both callers
  // finish with it before they return.
  request.onDiagnostic = [&style](const TDiagnostic& message) {
    printDiagnostic(style, message);
  };
  return request;
}

}  // namespace

int runCompilation(const TMessageStyle& style, TSymbolStyle symbolForm,
                   const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName) {
  const TCompileResult result = compileHelp(
      requestFor(style, symbolForm, sourceName, helpName, symbolName));
  // The program's main ends on the libraries' errors as they say.
  if (result.ending) std::rethrow_exception(result.ending);
  return result.status;
}

namespace {

// Only a count of 1 stays singular: 0 gives "0 errors", 1 gives "1 error".
std::string counted(int count, const char* what) {
  return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

}  // namespace

int runCheck(const TMessageStyle& style, TSymbolStyle symbolForm,
             int errorLimit, const std::string& sourceName,
             const std::string& helpName, const std::string& symbolName) {
  TCompileRequest request =
      requestFor(style, symbolForm, sourceName, helpName, symbolName);
  // Set for checks alone; a compile keeps the request's default limit.
  request.errorLimit = errorLimit;
  const TCompileResult result = checkHelp(request);
  if (result.ending) std::rethrow_exception(result.ending);
  std::string summary = counted(result.errors, "error") + ", " +
                        counted(result.warnings, "warning");
  if (result.stoppedAtErrorLimit)
    summary += "; the check stopped at the error limit";
  summary += "\n";
  // Text still buffered for stdout must come out ahead of a summary that goes to stderr.
  std::fflush(stdout);
  // The documents hold the counts.
  if (writesLines(style.form))
    std::fputs(summary.c_str(),
               style.form == TDiagnosticsForm::classic ? stdout : stderr);
  return result.status;
}
