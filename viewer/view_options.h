#pragma once

#include <stdexcept>
#include <string>
#include <vector>

// When the viewer uses colours (--color).
enum class TColorChoice { automatic, always, never };

// What koru-view was asked to do.
enum class TViewMode {
  interactive,
  print,
  dump,
  check,
  html,
  names,  // --complete-names: for the shell completion, not shown in --help
  help,
  version
};

struct TViewOptions {
  TViewMode mode = TViewMode::interactive;
  std::string helpFile;
  std::vector<std::string> topics;  // topic names, in the order given
  int context = -1;                 // --context, or -1
  bool all = false;                 // --all
  int width = -1;                   // --width, or -1 for the default
  bool plain = false;               // --plain
  bool json = false;                // --json
  bool strict = false;              // --strict
  std::string symbolFile;           // --symbols, or the FILE.H of --check
  std::string encoding = "utf-8";   // --encoding
  std::string outDir;               // --html: the site's folder
  std::string title;                // --title, or empty
  std::string lang = "en";          // --lang
  bool force = false;               // --force
  TColorChoice color = TColorChoice::automatic;  // --color
  long maxPages = 1000;                          // --max-pages
  bool watch = false;  // --watch: helpFile is a source to compile
};

// A command line koru-view cannot run; the message says why.
class TUsageError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Reads the arguments (without the program name). Options may stand before
// and after the file names, until "--"; a lone "-" is a name.
TViewOptions parseViewOptions(const std::vector<std::string>& args);

// The text of --help.
std::string viewUsage();
