/*
 * Turns the leading arguments of a command line into one TOptions and holds the option lines of
 * the help output. parseOptions first binds each option to a field of a local TOptions, then a
 * single parse call fills them; the two form options look their value up in constant tables
 * through formNamed. Nothing is printed here: a refused option ends up as text in the error field,
 * which the caller has to test before it uses firstName.
 */
#include "frontend/options.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "util/command_line.h"

const char optionsText[] =
    "\n"
    "  Options  KORU [options] <Help text> ...: before the first file name\n"
    "     -h, --help            Show this text\n"
    "     --version             Show the version\n"
    "     -f, --force           Replace existing output files without asking\n"
    "     -q, --quiet           Leave out the banner\n"
    "     -n, --check           Report every problem of the source and "
    "write nothing\n"
    "     --error-limit=N       A check stops after N errors (default 100, "
    "0: none)\n"
    "     --symbol-form=FORM    const: the symbol file as today (default)\n"
    "                           c: a header for C and C++\n"
    "     --diagnostics=FORM    classic: messages on standard output "
    "(default)\n"
    "                           gnu: SOURCE:LINE:COLUMN: messages on standard "
    "error\n"
    "                           json, sarif: one document on standard output\n"
    "     --                    End of the options, so that a file name may "
    "begin with -\n";

namespace {

template <class Form>
struct TFormName {
  std::string_view name;
  Form form;
};

// The form named `value`; throws the message for any other name.
template <class Form, std::size_t n>
Form formNamed(const std::string& value, const TFormName<Form> (&names)[n],
               std::string_view what) {
  // The match is exact and minds case: "C" is refused although "c" is in the table, and an empty
  // value gives a message that ends in a space.
  for (const TFormName<Form>& f : names) {
    if (f.name == value) return f.form;
  }
  throw std::invalid_argument("Unknown " + std::string(what) + " form " +
                              value);
}

constexpr TFormName<TSymbolStyle> symbolForms[] = {
    {"const", TSymbolStyle::constList}, {"c", TSymbolStyle::cHeader}};
constexpr TFormName<TDiagnosticsForm> diagnosticsForms[] = {
    {"classic", TDiagnosticsForm::classic},
    {"gnu", TDiagnosticsForm::gnu},
    {"json", TDiagnosticsForm::json},
    {"sarif", TDiagnosticsForm::sarif}};

}  // namespace

TOptions parseOptions(int argc, char** argv) {
  TOptions options;
  // A value follows "=" only: "--symbol-form c" has always been refused.
  TCommandLine line({.optionsBeforeNames = true, .separateValues = false});
  // All bindings have to stand before the parse call below. They refer to the local options, so
  // line must not outlive it. '\0' marks an option without a short letter.
  line.flag('h', "help", options.help);
  line.flag('\0', "version", options.version);
  line.flag('f', "force", options.force);
  line.flag('q', "quiet", options.quiet);
  line.flag('n', "check", options.check);
  line.number('\0', "error-limit", 0, 1000000, options.errorLimit);
  line.value('\0', "symbol-form", [&](const std::string& value) {
    options.symbolForm = formNamed(value, symbolForms, "symbol");
  });
  line.value('\0', "diagnostics", [&](const std::string& value) {
    options.diagnostics = formNamed(value, diagnosticsForms, "diagnostics");
  });
  // When an exception ends the parse, firstName keeps its default 1, but a form taken earlier
  // stays: after --diagnostics=gnu an unknown option is reported in gnu form.
  try {
    // std::min skips the program name, yet leaves an empty range when argc is 0.
    const std::vector<std::string> names = line.parse(
        std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    // The names are the tail of argv, so their count gives the index of the first: for koru -q
    // a.txt -f, 4 arguments less 2 names is 2. Without names the result is argc, one past the last
    // argument.
    options.firstName = argc - static_cast<int>(names.size());
  } catch (const TOptionError& e) {
    // Only --error-limit takes a number.
    options.error = e.kind == TOptionError::badNumber
                        ? std::string(e.what())
                        : "Unknown option " + e.argument;
  } catch (const std::invalid_argument& e) {
    options.error = e.what();
  }
  return options;
}
