/*
 * Turns the command line of koru-view into a TViewOptions, or throws TUsageError with the reason
 * it cannot run. parseViewOptions() registers a callback or a target field for each option, lets
 * the parser fill them in, and keeps the file and topic names apart. Rules that involve several
 * options wait until the whole line is read, so that "--json --dump" is as good as "--dump
 * --json". checkCombination() then applies them and shares the names out between help file, symbol
 * file and topics according to the mode.
 */
#include "viewer/view_options.h"

#include <algorithm>

#include "util/command_line.h"

namespace {

// The interactive mode doubles as "no mode chosen yet", so any mode may replace it. Giving the
// same mode twice passes; "--print --dump" throws at the second option.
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

// A language tag: letters and digits in pieces separated by "-" ("en",
// "de-CH", "zh-Hant-TW").
bool isLanguageTag(const std::string& tag) {
  // The empty test comes first because front() and back() need a character. Together with the
  // tests for a "-" at either end and for "--", it ensures that no piece of the tag is empty.
  if (tag.empty() || tag.size() > 35 || tag.front() == '-' ||
      tag.back() == '-' || tag.find("--") != std::string::npos)
    return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) {
    return c == '-' || (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') ||
           (c >= 'A' && c <= 'Z');
  });
}

// --watch takes a source for the viewer or the web export, and the names
// come from its compile.
void checkWatch(const TViewOptions& options,
                const std::vector<std::string>& names) {
  if (options.mode != TViewMode::interactive && options.mode != TViewMode::html)
    throw TUsageError("--watch is for the viewer and --html");
  if (!options.symbolFile.empty())
    throw TUsageError("--watch takes its names from the source");
  // Tested here, ahead of the same test in checkCombination(), so that the message asks for a
  // source instead of a help file.
  if (names.empty()) throw TUsageError("no help source named");
  // In the html mode a second name would be taken as the symbol file, but with --watch the names
  // come from the compile.
  if (options.mode == TViewMode::html && names.size() > 1)
    throw TUsageError("--html --watch takes one source");
}

// Expects the names in the order typed and uses them up: the first becomes the help file, the rest
// a symbol file or topics. The Given flags tell an option that was typed from one left at its
// default, which the stored value alone may not show. When several rules are broken, the first one
// tested here supplies the message.
void checkCombination(TViewOptions& options, std::vector<std::string>& names,
                      bool widthGiven, bool titleGiven, bool maxPagesGiven,
                      bool langGiven) {
  requireMode(options.json, options, TViewMode::dump, "--json", "--dump");
  requireMode(options.strict, options, TViewMode::check, "--strict", "--check");
  requireMode(options.plain, options, TViewMode::print, "--plain", "--print");
  requireMode(options.all, options, TViewMode::print, "--all", "--print");
  requireMode(widthGiven, options, TViewMode::print, "--width", "--print");
  requireMode(titleGiven, options, TViewMode::html, "--title", "--html");
  requireMode(langGiven, options, TViewMode::html, "--lang", "--html");
  requireMode(options.force, options, TViewMode::html, "--force", "--html");
  requireMode(maxPagesGiven, options, TViewMode::html, "--max-pages", "--html");
  if (options.mode == TViewMode::help || options.mode == TViewMode::version) {
    return;
  }
  if (options.watch) checkWatch(options, names);
  if (names.empty()) throw TUsageError("no help file named");
  options.helpFile = names.front();
  // From here on names holds only what followed the help file: "--check a.HLP a.H" leaves a.H.
  names.erase(names.begin());
  // These two modes take a symbol file in second place, not a topic, and return before the topic
  // rules below.
  if (options.mode == TViewMode::check || options.mode == TViewMode::html) {
    if (names.size() > 1) {
      throw TUsageError(
          std::string(options.mode == TViewMode::check ? "--check" : "--html") +
          " takes one symbol file");
    }
    if (!names.empty()) {
      // The symbol file can come from --symbols or from its place after the help file, but not
      // from both.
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
  if (options.mode == TViewMode::names && !names.empty()) {
    throw TUsageError("--complete-names takes no topic");
  }
  if (options.mode == TViewMode::dump && options.context >= 0) {
    throw TUsageError("--dump shows the whole file; it takes no --context");
  }
  if (options.mode == TViewMode::interactive && names.size() > 1) {
    throw TUsageError("the viewer opens one topic");
  }
  // Counts the ways of choosing topics, not the topics: "--print a.HLP One Two" counts 1 and
  // passes, "--print --all a.HLP Two" counts 2 and is refused. None at all is accepted too.
  // Context 0 is a real choice, as only -1 means that none was given.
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
  bool widthGiven = false;
  bool titleGiven = false;
  bool maxPagesGiven = false;
  bool langGiven = false;
  bool colorGiven = false;
  TCommandLine line;
  // Builds the callback for a mode option. The mode and its name are captured by value because
  // these parameters are gone by the time the parser runs the callback; options outlives the parse
  // and is captured by reference.
  const auto mode = [&](TViewMode m, const char* name) {
    return [&options, m, name] { setMode(options, m, name); };
  };
  // Sets the mode directly, not through setMode(), so that "--print --help" shows the help instead
  // of reporting two modes. It also tells the parser to stop.
  const auto ending = [&](TViewMode m) {
    return [&options, &line, m] {
      options.mode = m;
      line.stop();
    };
  };
  line.flag('\0', "print", mode(TViewMode::print, "--print"));
  line.flag('\0', "dump", mode(TViewMode::dump, "--dump"));
  line.flag('\0', "check", mode(TViewMode::check, "--check"));
  line.flag('\0', "complete-names", mode(TViewMode::names, "--complete-names"));
  line.value('\0', "html", [&](const std::string& folder) {
    // The mode comes before the folder test, so a clash with another mode is reported ahead of an
    // empty folder.
    setMode(options, TViewMode::html, "--html");
    if (folder.empty()) throw TUsageError("--html needs a folder");
    options.outDir = folder;
  });
  line.value('\0', "title", [&](const std::string& title) {
    options.title = title;
    // Noted separately because an empty title is also the default; with the flag, even --title ""
    // is refused outside --html.
    titleGiven = true;
  });
  line.value('\0', "lang", [&](const std::string& tag) {
    if (!isLanguageTag(tag))
      throw TUsageError(
          "--lang needs a language tag such as en or de-CH, not '" + tag + "'");
    options.lang = tag;
    langGiven = true;
  });
  line.flag('\0', "force", options.force);
  line.value('\0', "color", [&](const std::string& when) {
    if (when == "auto")
      options.color = TColorChoice::automatic;
    else if (when == "always")
      options.color = TColorChoice::always;
    else if (when == "never")
      options.color = TColorChoice::never;
    else
      throw TUsageError("--color takes auto, always or never, not '" + when +
                        "'");
    // Needed because "auto" stores the value that is there by default, yet still counts as giving
    // --color.
    colorGiven = true;
  });
  line.number('\0', "max-pages", 0, 1000000, [&](int pages) {
    options.maxPages = pages;
    maxPagesGiven = true;
  });
  line.flag('h', "help", ending(TViewMode::help));
  line.flag('\0', "version", ending(TViewMode::version));
  line.flag('\0', "json", options.json);
  line.flag('\0', "strict", options.strict);
  line.flag('\0', "plain", options.plain);
  line.flag('\0', "all", options.all);
  line.number('\0', "width", 0, 32767, [&](int width) {
    options.width = width;
    widthGiven = true;
  });
  // The range starts at 0, which leaves -1 free to mean that no context was given.
  line.number('c', "context", 0, 65535, options.context);
  line.value('\0', "symbols", [&](const std::string& file) {
    if (file.empty()) throw TUsageError("--symbols needs a file");
    options.symbolFile = file;
  });
  // The name is stored as typed and not checked here; the constructor of TTextDecoder is what
  // refuses an unknown encoding.
  line.value('\0', "encoding", options.encoding);
  line.flag('\0', "watch", options.watch);
  std::vector<std::string> names;
  try {
    names = line.parse(args);
  } catch (const TOptionError& e) {
    // A second mode is the first thing wrong with "--print --html".
    if (e.option == "--html") setMode(options, TViewMode::html, e.option);
    throw TUsageError(e.what());
  }
  // Leaves before any check of combinations, so "--json --help" shows the help although --json
  // needs --dump, and no file name is required.
  if (options.mode == TViewMode::help || options.mode == TViewMode::version) {
    return options;
  }
  // Can be judged only after the parse, since a mode option may follow --color.
  if (colorGiven && options.mode != TViewMode::interactive)
    throw TUsageError("--color is for the viewer on the terminal");
  checkCombination(options, names, widthGiven, titleGiven, maxPagesGiven,
                   langGiven);
  return options;
}

// The text is fixed, not built from the options: the defaults it quotes (1000 pages, en, utf-8,
// auto) repeat those in TViewOptions and have to be changed along with them. Adjacent literals
// join into one string, so a line ends only where \n stands, not where a literal does.
std::string viewUsage() {
  return "Usage: koru-view [OPTIONS] FILE.HLP [TOPIC]\n"
         "       koru-view --print [--width N] [--plain] [--all | --context "
         "N]\n"
         "                 FILE.HLP [TOPIC...]\n"
         "       koru-view --dump [--json] FILE.HLP\n"
         "       koru-view --check [--strict] FILE.HLP [FILE.H]\n"
         "       koru-view --html OUTDIR [--title TEXT] [--lang TAG] "
         "[--force]\n"
         "                 [--max-pages N] FILE.HLP [FILE.H]\n"
         "       koru-view --watch [--html OUTDIR] SOURCE [TOPIC]\n"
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
         "  --lang TAG       (--html) the language of the text (default: en)\n"
         "  --force          (--html) replace OUTDIR even when it is not a "
         "site\n"
         "                   koru-view wrote\n"
         "  --max-pages N    (--html) past N topics that no index entry "
         "reaches\n"
         "                   (default 1000), list those on one page instead "
         "of a\n"
         "                   page each\n"
         "  --color WHEN     (the viewer) colours: auto (the default: unless "
         "NO_COLOR\n"
         "                   is set), always or never\n"
         "  --symbols FILE   the symbol file to take names from\n"
         "  --encoding NAME  how text bytes are shown: utf-8 (the default) "
         "or a\n"
         "                   code page such as cp437, cp850, cp1252, "
         "iso-8859-1\n"
         "  --watch          (the viewer, --html) compile the help source "
         "SOURCE and\n"
         "                   show it, again whenever it is saved\n"
         "  --               end of the options, which may stand before and "
         "after\n"
         "                   the file names\n"
         "\n"
         "Exit status: 0 done (--check: no problem), 1 unusable or damaged "
         "file,\n"
         "2 usage error.\n";
}
