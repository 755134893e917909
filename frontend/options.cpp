/*
 * Turns the leading arguments of a command line into a TOptions. parseOptions walks argv and hands
 * each dash argument to takeOption, which sets a flag or, for --name=value, has takeForm look the
 * value up in a table of forms. A failed argument leaves its message in options.error and returns
 * false, which stops the walk, so a later argument cannot replace the first error.
 */
#include "frontend/options.h"

#include <string_view>

const char optionsText[] =
    "\n"
    "  Options\n"
    "     -h, --help            Show this text\n"
    "     --version             Show the version\n"
    "     -f, --force           Replace existing output files without asking\n"
    "     -q, --quiet           Leave out the banner\n"
    "     --symbol-form=FORM    const: the symbol file as today (default)\n"
    "                           c: a header for C and C++\n"
    "     --diagnostics=FORM    classic: messages on standard output "
    "(default)\n"
    "                           gnu: SOURCE:LINE:COLUMN: messages on standard "
    "error\n"
    "     --                    End of the options, so that a file name may "
    "begin with -\n";

namespace {

// The value of "--name=value" when the argument has that name.
bool valueOf(std::string_view argument, std::string_view name,
             std::string_view& value) {
  // The size test must come before the index: a bare "--symbol-form" has no character after the
  // name to look at.
  if (!argument.starts_with(name) || argument.size() == name.size() ||
      argument[name.size()] != '=')
    return false;
  // For "--diagnostics=" this is an empty view, which takeForm then rejects. The view points into
  // argv and copies nothing.
  value = argument.substr(name.size() + 1);
  return true;
}

template <class Form>
struct TFormName {
  std::string_view name;
  Form form;
};

// Sets `form` to the one named `value`; otherwise notes the error.
template <class Form, std::size_t n>
bool takeForm(std::string_view value, const TFormName<Form> (&names)[n],
              Form& form, std::string_view what, TOptions& options) {
  for (const TFormName<Form>& f : names) {
    // The match is exact, case included: "C" does not name the form "c".
    if (f.name != value) continue;
    form = f.form;
    return true;
  }
  options.error =
      "Unknown " + std::string(what) + " form " + std::string(value);
  return false;
}

constexpr TFormName<TSymbolForm> symbolForms[] = {
    {"const", TSymbolForm::constList}, {"c", TSymbolForm::cHeader}};
constexpr TFormName<TDiagnosticsForm> diagnosticsForms[] = {
    {"classic", TDiagnosticsForm::classic}, {"gnu", TDiagnosticsForm::gnu}};

// Takes one option; false when it is not understood.
bool takeOption(std::string_view argument, TOptions& options) {
  std::string_view value;
  // The assignment yields true, so one statement sets the flag and reports the option as
  // understood.
  if (argument == "-h" || argument == "--help") return options.help = true;
  if (argument == "--version") return options.version = true;
  if (argument == "-f" || argument == "--force") return options.force = true;
  if (argument == "-q" || argument == "--quiet") return options.quiet = true;
  if (valueOf(argument, "--symbol-form", value))
    return takeForm(value, symbolForms, options.symbolForm, "symbol", options);
  if (valueOf(argument, "--diagnostics", value))
    return takeForm(value, diagnosticsForms, options.diagnostics, "diagnostics",
                    options);
  options.error = "Unknown option " + std::string(argument);
  return false;
}

}  // namespace

TOptions parseOptions(int argc, char** argv) {
  TOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--") {
      ++i;
      break;
    }
    // The size test covers both the empty argument and a lone "-", which are file names.
    if (argument.size() < 2 || argument[0] != '-') break;
    if (!takeOption(argument, options)) break;
  }
  // Equals argc when no file name follows, so argc - firstName is the number of names.
  options.firstName = i;
  return options;
}
