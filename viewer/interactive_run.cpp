/*
 * Opens the viewer on the terminal and runs its loop: read one input, hand it to the viewer, draw
 * the new frame. The opening topic is found before the terminal is touched, so a wrong topic
 * choice ends in a plain error message and not in a screen that opens and closes. The screen
 * object lives only inside the loop function; runOnTerminal relies on that when it raises a caught
 * signal again after the loop has returned.
 */
#include "viewer/interactive.h"

#include <clocale>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <exception>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/ending_error.h"
#include "viewer/interactive_source.h"
#include "viewer/interactive_viewer.h"
#include "viewer/screen_curses.h"

namespace {

// A message in the characters of the terminal's locale.
std::u32string widened(std::string_view text) {
  std::u32string result;
  std::mbstate_t state{};
  while (!text.empty()) {
    wchar_t ch = 0;
    const std::size_t used =
        std::mbrtowc(&ch, text.data(), text.size(), &state);
    // Errors come back as (size_t)-1 and -2, larger than any text size, and a NUL as 0. Skipping
    // one byte in each case keeps the loop moving to its end.
    if (used == 0 || used > text.size()) {  // a stray byte: show it as one
      result.push_back(U'\uFFFD');
      text.remove_prefix(1);
      // After an invalid sequence the conversion state is unspecified, so the next byte starts
      // from a fresh one.
      state = {};
      continue;
    }
    result.push_back(static_cast<char32_t>(ch));
    text.remove_prefix(used);
  }
  return result;
}

// Colours unless --color or NO_COLOR (set and not empty) says otherwise.
bool wantsColour(TColorChoice choice) {
  if (choice != TColorChoice::automatic) return choice == TColorChoice::always;
  const char* noColour = std::getenv("NO_COLOR");
  return noColour == nullptr || *noColour == 0;
}

int browse(TViewSource& source, const TTopicAddress& start, bool colour) {
  TCursesScreen screen(colour);
  TViewer viewer(source, start, screen.width(), screen.height());
  screen.draw(viewer.frame());
  while (true) {
    const TInput input = screen.read();
    // Checked before the input is used, since a signal can be what ended the read. The 0 returned
    // is not the final status: runOnTerminal sees the same signal and raises it.
    if (TCursesScreen::endingSignal() != 0) return 0;
    try {
      if (!viewer.handle(input)) return viewer.exitStatus();
    } catch (const TEndingError&) {
      // Handlers are tried in order, so this one must stand before the general one, which would
      // turn the error into a message and go on.
      throw;  // the program ends on it as specified
    } catch (const std::exception& problem) {
      viewer.report(widened(problem.what()));
    }
    screen.draw(viewer.frame());
  }
}

// The topic the viewer opens with: --context, a topic name, or the first
// topic record of the file.
TTopicAddress startAddress(TViewSession& session, const TViewOptions& options,
                           TViewSource& source) {
  if (options.topics.size() > 1) {
    throw TUsageError(
        "the viewer shows one topic at a time (--print shows "
        "several)");
  }
  if (options.context >= 0) return {options.context, -1, false};
  if (!options.topics.empty()) {
    return {session.contextOfName(options.topics.front()), -1, false};
  }
  return source.firstTopic();
}

}  // namespace

int runOnTerminal(const TViewOptions& options,
                  const std::function<int(bool colour)>& browse) {
  if (::isatty(STDIN_FILENO) == 0 || ::isatty(STDOUT_FILENO) == 0) {
    throw TUsageError("the viewer needs a terminal (--print writes the text)");
  }
  // Must run before the loop: mbrtowc in widened() goes by this locale.
  std::setlocale(LC_ALL, "");
  const int status = browse(wantsColour(options.color));
  if (const int signal = TCursesScreen::endingSignal(); signal != 0) {
    // The default action is put back first, so that raise() ends the process and the parent sees a
    // death by signal; a shell reports SIGTERM as 143.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
  }
  return status;
}

int runInteractive(TViewSession& session, const TViewOptions& options) {
  THelpViewSource source(session.reader(), session.symbols(), session.titles(),
                         session.decoder());
  const TTopicAddress start = startAddress(session, options, source);
  return runOnTerminal(
      options, [&](bool colour) { return browse(source, start, colour); });
}
