/*
 * Turns the argument list into a TViewOptions or throws TUsageError. parseViewOptions() goes
 * through the arguments once, storing option values and gathering the other arguments as names.
 * checkCombination() runs only after that loop, because which options are allowed and what the
 * names mean depend on the mode, which may be given last. Help and version leave the loop at once
 * and skip those checks.
 */
#include "viewer/view_options.h"

#include <charconv>

namespace {

// from_chars() takes no leading blank or plus sign and reports overflow through `ec`. Comparing
// `ptr` with the end rejects trailing text such as "80x", while "-1" parses and then fails the
// range test.
int numberOption(const std::string& option, const std::string& value,
                 int most) {
  int number = -1;
  const char* end = value.data() + value.size();
  const auto result = std::from_chars(value.data(), end, number);
  if (value.empty() || result.ec != std::errc() || result.ptr != end ||
      number < 0 || number > most) {
    throw TUsageError(option + " needs a number from 0 to " +
                      std::to_string(most) + ", not '" + value + "'");
  }
  return number;
}

// `interactive` also stands for "no mode chosen yet", so the first mode option replaces it.
// Repeating the same mode is accepted; --print followed by --dump throws.
void setMode(TViewOptions& options, TViewMode mode, const std::string& option) {
  if (options.mode != TViewMode::interactive && options.mode != mode) {
    throw TUsageError(option + " cannot be combined with another mode");
  }
  options.mode = mode;
}

// Options that only one mode takes, and the option of that mode.
void requireMode(bool given, const TViewOptions& options, TViewMode mode,
                 const char* option, const char* modeOption) {
  if (given && options.mode != mode) {
    throw TUsageError(std::string(option) + " needs " + modeOption);
  }
}

// Expects all arguments to have been read. The two flags tell whether an option was given at all,
// which the stored value cannot always show: --title with an empty text leaves `title` as it was
// by default.
void checkCombination(TViewOptions& options, std::vector<std::string>& names,
                      bool widthGiven, bool titleGiven) {
  requireMode(options.json, options, TViewMode::dump, "--json", "--dump");
  requireMode(options.strict, options, TViewMode::check, "--strict", "--check");
  requireMode(options.plain, options, TViewMode::print, "--plain", "--print");
  requireMode(options.all, options, TViewMode::print, "--all", "--print");
  requireMode(widthGiven, options, TViewMode::print, "--width", "--print");
  requireMode(titleGiven, options, TViewMode::html, "--title", "--html");
  requireMode(options.force, options, TViewMode::html, "--force", "--html");
  if (options.mode == TViewMode::help || options.mode == TViewMode::version) {
    return;
  }
  if (names.empty()) throw TUsageError("no help file named");
  // The first name is the help file in each remaining mode. What is left in `names` is a symbol
  // file for --check and --html, and topics otherwise.
  options.helpFile = names.front();
  names.erase(names.begin());
  if (options.mode == TViewMode::check || options.mode == TViewMode::html) {
    if (names.size() > 1) {
      throw TUsageError(
          std::string(options.mode == TViewMode::check ? "--check" : "--html") +
          " takes one symbol file");
    }
    // The symbol file may come from --symbols or from the second name, but not from both.
    if (!names.empty()) {
      if (!options.symbolFile.empty()) {
        throw TUsageError("two symbol files named");
      }
      options.symbolFile = names.front();
    }
    return;
  }
  if (options.mode == TViewMode::dump && !names.empty()) {
    throw TUsageError("--dump shows the whole file; it takes no topic");
  }
  // Context 0 is a valid number, so only a negative value means the option was not given.
  if (options.mode == TViewMode::dump && options.context >= 0) {
    throw TUsageError("--dump shows the whole file; it takes no --context");
  }
  if (options.mode == TViewMode::interactive && names.size() > 1) {
    throw TUsageError("the viewer opens one topic");
  }
  // Counts the ways of choosing topics, not the topics: two names after --print count as 1, while
  // --all with --context 5 counts as 2 and is refused. No choice at all passes and leaves `topics`
  // empty.
  const int choices = (options.all ? 1 : 0) + (options.context >= 0 ? 1 : 0) +
                      (names.empty() ? 0 : 1);
  if (choices > 1) {
    throw TUsageError("choose topics by name, by --context or with --all");
  }
  options.topics = std::move(names);
}

}  // namespace

TViewOptions parseViewOptions(const std::vector<std::string>& args) {
  TViewOptions options;
  std::vector<std::string> names;
  bool widthGiven = false;
  bool titleGiven = false;
  bool optionsEnded = false;
  for (std::size_t i = 0; i < args.size(); ++i) {
    // A copy, because an attached value is cut off it below.
    std::string arg = args[i];
    // The size test makes both an empty argument and a lone "-" names.
    if (optionsEnded || arg.size() < 2 || arg[0] != '-') {
      names.push_back(arg);
      continue;
    }
    if (arg == "--") {
      optionsEnded = true;
      continue;
    }
    std::string value;
    bool hasValue = false;
    // Splits at the first equals sign, so --title=a=b gives the value "a=b". Short options are not
    // split, which makes "-c=5" an unknown option.
    if (const std::size_t equals = arg.find('=');
        arg.starts_with("--") && equals != std::string::npos) {
      value = arg.substr(equals + 1);
      arg.resize(equals);
      hasValue = true;
    }
    // Without an attached value this takes the next argument and advances the loop's index past
    // it, even when that argument starts with a dash: --title --force sets the title to "--force".
    // An attached empty value, as in --title=, counts as given, so callers that need text test for
    // emptiness themselves.
    auto takeValue = [&]() {
      if (hasValue) return value;
      if (i + 1 >= args.size()) throw TUsageError(arg + " needs a value");
      return args[++i];
    };
    auto noValue = [&]() {
      if (hasValue) throw TUsageError(arg + " takes no value");
    };
    // The comma runs noValue() first, so --print=x throws before the mode is touched.
    if (arg == "--print") {
      noValue(), setMode(options, TViewMode::print, arg);
    } else if (arg == "--dump") {
      noValue(), setMode(options, TViewMode::dump, arg);
    } else if (arg == "--check") {
      noValue(), setMode(options, TViewMode::check, arg);
    } else if (arg == "--html") {
      setMode(options, TViewMode::html, arg);
      options.outDir = takeValue();
      if (options.outDir.empty()) throw TUsageError("--html needs a folder");
    } else if (arg == "--title") {
      options.title = takeValue();
      titleGiven = true;
    } else if (arg == "--force") {
      noValue(), options.force = true;
    } else if (arg == "--help" || arg == "-h") {
      // Assigned directly rather than through setMode(), so that help can be asked for after
      // another mode option.
      noValue(), options.mode = TViewMode::help;
    } else if (arg == "--version") {
      noValue(), options.mode = TViewMode::version;
    } else if (arg == "--json") {
      noValue(), options.json = true;
    } else if (arg == "--strict") {
      noValue(), options.strict = true;
    } else if (arg == "--plain") {
      noValue(), options.plain = true;
    } else if (arg == "--all") {
      noValue(), options.all = true;
    } else if (arg == "--width") {
      // 0 is accepted, which is why -1 marks an option that was not given.
      options.width = numberOption(arg, takeValue(), 32767);
      widthGiven = true;
    } else if (arg == "--context" || arg == "-c") {
      options.context = numberOption(arg, takeValue(), 65535);
    } else if (arg == "--symbols") {
      options.symbolFile = takeValue();
      if (options.symbolFile.empty())
        throw TUsageError("--symbols needs a file");
    } else if (arg == "--encoding") {
      // Stored as given; an unknown name is not noticed here.
      options.encoding = takeValue();
    } else {
      throw TUsageError("unknown option " + arg);
    }
    // Later arguments are not read, so --help followed by an unknown option still shows the help.
    // An error in an earlier argument has already been thrown.
    if (options.mode == TViewMode::help || options.mode == TViewMode::version) {
      return options;
    }
  }
  checkCombination(options, names, widthGiven, titleGiven);
  return options;
}

// The text is kept by hand: an option or default changed in the parser or in TViewOptions has to
// be changed here too.
std::string viewUsage() {
  return "Usage: koru-view [OPTIONS] FILE.HLP [TOPIC]\n"
         "       koru-view --print [--width N] [--plain] FILE.HLP "
         "[TOPIC...]\n"
         "       koru-view --dump [--json] FILE.HLP\n"
         "       koru-view --check [--strict] FILE.HLP [FILE.H]\n"
         "       koru-view --html OUTDIR [--title TEXT] [--force] FILE.HLP "
         "[FILE.H]\n"
         "\n"
         "Shows, prints, dumps or checks a help file compiled by koru. A "
         "TOPIC is a\n"
         "topic name, looked up in the symbol file beside the help file "
         "(FILE.H).\n"
         "\n"
         "Modes:\n"
         "  (none)           view the help file on the terminal\n"
         "  --print          lay topics out as plain text on standard "
         "output\n"
         "  --dump           show the file's structure\n"
         "  --check          validate the file and report every problem\n"
         "  --html OUTDIR    write the help as a static web site into "
         "OUTDIR\n"
         "  -h, --help       show this text\n"
         "  --version        show the version\n"
         "\n"
         "Options:\n"
         "  -c, --context N  the topic of context number N\n"
         "  --all            (--print) every topic, in file order\n"
         "  --width N        (--print) the width to lay out at (default: "
         "the\n"
         "                   terminal's, or 80)\n"
         "  --plain          (--print) no [ ] around cross references\n"
         "  --json           (--dump) JSON instead of text\n"
         "  --strict         (--check) warnings count as problems\n"
         "  --title TEXT     (--html) the site's title (default: the help "
         "file's\n"
         "                   name)\n"
         "  --force          (--html) replace OUTDIR even when it is not a "
         "site\n"
         "                   koru-view wrote\n"
         "  --symbols FILE   the symbol file to take names from\n"
         "  --encoding NAME  how text bytes are shown: utf-8 (the default) "
         "or a\n"
         "                   code page such as cp437, cp850, cp1252, "
         "iso-8859-1\n"
         "\n"
         "Exit status: 0 done (--check: no problem), 1 unusable or damaged "
         "file,\n"
         "2 usage error.\n";
}
