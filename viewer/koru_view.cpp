#include "viewer/koru_view.h"

#include <cstdio>
#include <exception>
#include <new>

#include "koru_version.h"
#include "platform/ending_error.h"
#include "util/control_escape.h"
#include "viewer/check_mode.h"
#include "viewer/dump_mode.h"
#include "viewer/html_mode.h"
#include "viewer/html_site_folder.h"
#include "viewer/interactive.h"
#include "viewer/names_mode.h"
#include "viewer/print_mode.h"
#include "viewer/view_session.h"
#include "viewer/watch_mode.h"

namespace {

// Messages quote names and file names; their controls are escaped.
void say(const std::string& text) {
  std::fflush(stdout);
  std::fputs(
      ("koru-view: " + escapeControls(text, TStrayC1::escaped) + "\n").c_str(),
      stderr);
}

int runMode(const TViewOptions& options) {
  if (options.watch) {
    return options.mode == TViewMode::html ? runHtmlWatch(options)
                                           : runWatch(options);
  }
  if (options.mode == TViewMode::check) return runCheck(options);
  if (options.mode == TViewMode::html) return runHtml(options);
  TViewSession session(options);
  switch (options.mode) {
    case TViewMode::print:
      return runPrint(session, options);
    case TViewMode::dump:
      return runDump(session, options);
    case TViewMode::names:
      return runNames(session);
    default:
      return runInteractive(session, options);
  }
}

int runModes(const std::vector<std::string>& args) {
  try {
    const TViewOptions options = parseViewOptions(args);
    if (options.mode == TViewMode::help) {
      std::fputs(viewUsage().c_str(), stdout);
      return 0;
    }
    if (options.mode == TViewMode::version) {
      std::printf("koru-view %s\n", koruVersion);
      return 0;
    }
    return runMode(options);
  } catch (const TUsageError& e) {
    say(e.what());
    std::fputs("Try 'koru-view --help' for more.\n", stderr);
    return 2;
  } catch (const THelpError& e) {
    say(e.what());
    return 1;
  } catch (const THtmlExportError& e) {
    say(e.what());
    return 1;
  } catch (const std::bad_alloc&) {
    say("not enough memory");
    return 1;
  } catch (const TEndingError&) {
    throw;  // the program ends on it as specified
  } catch (const std::exception& e) {
    // Nothing else is expected; a clear line is still better than an abort.
    say(e.what());
    return 1;
  }
}

}  // namespace

int runKoruView(const std::vector<std::string>& args) {
  const int status = runModes(args);
  // Text that never reached its reader (a full disk, a closed pipe whose
  // signal is ignored) is no success.
  if (status == 0 && (std::fflush(stdout) != 0 || std::ferror(stdout))) {
    say("standard output cannot be written");
    return 1;
  }
  return status;
}
