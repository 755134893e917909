#include "viewer/screen_curses.h"

#include <ncursesw/curses.h>
#include <poll.h>
#include <unistd.h>

#include <array>
#include <csignal>
#include <cstdlib>
#include <cwchar>
#include <stdexcept>
#include <string>

namespace {

// Milliseconds to wait after an Esc for the rest of an escape sequence: long
// enough for a terminal's burst, short enough that a lone Esc acts at once.
constexpr int escapeDelay = 25;
constexpr int longestSequence = 16;

constexpr std::array endingSignals{SIGINT, SIGTERM, SIGHUP, SIGQUIT};

volatile std::sig_atomic_t caughtSignal = 0;
bool colourUsed = false;
SCREEN* activeScreen = nullptr;
std::array<struct sigaction, endingSignals.size()> previousActions;
sigset_t previousMask;

enum : short { linkPair = 1, matchPair = 2 };

extern "C" void noteSignal(int signal) {
  caughtSignal = signal;
}

void restoreTerminal() {
  if (activeScreen == nullptr) return;
  endwin();
  delscreen(activeScreen);
  activeScreen = nullptr;
}

// The ending signals are noted, and held back but while read() waits for
// input, so that one arriving while a key is handled ends that wait at once
// rather than being noticed only after the next key.
void catchEndingSignals() {
  struct sigaction action {};
  action.sa_handler = noteSignal;
  sigemptyset(&action.sa_mask);
  sigset_t held;
  sigemptyset(&held);
  for (std::size_t i = 0; i < endingSignals.size(); ++i) {
    sigaction(endingSignals[i], &action, &previousActions[i]);
    sigaddset(&held, endingSignals[i]);
  }
  sigprocmask(SIG_BLOCK, &held, &previousMask);
}

void releaseEndingSignals() {
  for (std::size_t i = 0; i < endingSignals.size(); ++i) {
    sigaction(endingSignals[i], &previousActions[i], nullptr);
  }
  sigprocmask(SIG_SETMASK, &previousMask, nullptr);
}

// The descriptor that also ends a wait for input, or -1.
int wakeDescriptor = -1;

enum class TWaitEnd { input, gone, woken };

// Waits until standard input can be read, a signal arrives or the wake
// descriptor can be read.
TWaitEnd waitForInput() {
  sigset_t waiting = previousMask;
  for (int signal : endingSignals) sigdelset(&waiting, signal);
  pollfd inputs[2] = {{STDIN_FILENO, POLLIN, 0}, {wakeDescriptor, POLLIN, 0}};
  const nfds_t count = wakeDescriptor >= 0 ? 2 : 1;
  if (ppoll(inputs, count, nullptr, &waiting) < 0) {
    return TWaitEnd::input;  // a signal
  }
  if ((inputs[0].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
    return TWaitEnd::gone;
  }
  if (inputs[0].revents == 0 && inputs[1].revents != 0) return TWaitEnd::woken;
  return TWaitEnd::input;
}

attr_t attributesOf(TStyle style) {
  const bool colour = colourUsed;
  switch (style) {
    case TStyle::text:
      return A_NORMAL;
    case TStyle::link:
      return colour ? (COLOR_PAIR(linkPair) | A_BOLD) : (A_BOLD | A_UNDERLINE);
    case TStyle::selected:
      return A_REVERSE;
    case TStyle::match:
      return colour ? (COLOR_PAIR(matchPair) | A_BOLD) : (A_STANDOUT | A_BOLD);
    case TStyle::otherMatch:
      return colour ? COLOR_PAIR(matchPair) : A_STANDOUT;
    case TStyle::status:
      return A_REVERSE;
    case TStyle::chosen:
      return A_REVERSE | A_BOLD;
  }
  return A_NORMAL;
}

short pairOf(TStyle style) {
  if (!colourUsed) return 0;
  if (style == TStyle::link) return linkPair;
  if (style == TStyle::match || style == TStyle::otherMatch) return matchPair;
  return 0;
}

// The key of an ncurses function-key code.
TKey functionKey(int code) {
  switch (code) {
    case KEY_UP:
      return TKey::up;
    case KEY_DOWN:
      return TKey::down;
    case KEY_LEFT:
      return TKey::left;
    case KEY_RIGHT:
      return TKey::right;
    case KEY_PPAGE:
      return TKey::pageUp;
    case KEY_NPAGE:
      return TKey::pageDown;
    case KEY_HOME:
      return TKey::home;
    case KEY_END:
      return TKey::end;
    case KEY_BTAB:
      return TKey::backTab;
    case KEY_ENTER:
      return TKey::enter;
    case KEY_BACKSPACE:
      return TKey::backspace;
    default:
      break;
  }
  // Keys the terminal description names beyond the standard set.
  const char* name = keyname(code);
  if (name != nullptr && std::string(name) == "kLFT3") return TKey::back;
  return TKey::none;
}

TInput mouseInput() {
  MEVENT event{};
  if (getmouse(&event) != OK) return {};
  if ((event.bstate & (BUTTON1_PRESSED | BUTTON1_CLICKED)) != 0) {
    return {TKey::mouse, 0, event.y, event.x};
  }
  if ((event.bstate & BUTTON4_PRESSED) != 0) return {TKey::wheelUp};
  if ((event.bstate & BUTTON5_PRESSED) != 0) return {TKey::wheelDown};
  return {};
}

// What follows an Esc: the rest of its sequence, read without waiting, since
// ncurses has already waited for it. An Esc before a function key the
// terminal description knows is that key with Alt.
TInput afterEscape() {
  nodelay(stdscr, TRUE);
  std::u32string rest;
  TInput input{TKey::escape};
  while (rest.size() < longestSequence) {
    wint_t ch = 0;
    const int kind = get_wch(&ch);
    if (kind == ERR) break;
    if (kind == KEY_CODE_YES) {
      input = {rest.empty() && ch == KEY_LEFT ? TKey::back : TKey::none};
      rest.clear();
      break;
    }
    rest.push_back(static_cast<char32_t>(ch));
    const bool introducer = rest.size() == 1 && (ch == L'[' || ch == L'O');
    if (rest.size() == 1 && !introducer) break;
    // A CSI sequence ends with its final byte, an SS3 one after one more.
    if (rest.size() > 1 && (rest[0] == U'O' || (ch >= 0x40 && ch <= 0x7E))) {
      break;
    }
  }
  nodelay(stdscr, FALSE);
  if (!rest.empty()) input = {escapeSequence(rest)};
  return input;
}

TInput characterInput(wint_t ch) {
  switch (ch) {
    case L'\t':
      return {TKey::tab};
    case L'\n':
    case L'\r':
      return {TKey::enter};
    case 8:
    case 127:
      return {TKey::backspace};
    case 3:
      return {TKey::interrupt};
    case 14:
      return {TKey::nextTopic};
    case 16:
      return {TKey::previousTopic};
    case 27:
      return afterEscape();
    default:
      break;
  }
  if (ch < 0x20 || ch == 0x7F) return {};
  return {TKey::character, static_cast<char32_t>(ch)};
}

// Why the terminal cannot show the viewer, as a message; empty when it can.
std::string unusableTerminal(const char* term) {
  const std::string print = "; try --print";
  if (term == nullptr || *term == 0)
    return "TERM is not set: the viewer cannot use the terminal" + print;
  const char* move = tigetstr("cup");
  // The terminal library marks a capability that is not a string with -1.
  if (move == nullptr ||
      move == reinterpret_cast<char*>(-1))  // NOLINT(performance-no-int-to-ptr)
    return std::string("TERM=") + term +
           " cannot show the viewer (it cannot move the cursor)" + print;
  if (COLS < minimumWidth || LINES < minimumHeight)
    return "the terminal is " + std::to_string(COLS) + "x" +
           std::to_string(LINES) + ", smaller than the viewer's " +
           std::to_string(minimumWidth) + "x" + std::to_string(minimumHeight) +
           print;
  return {};
}

}  // namespace

TCursesScreen::TCursesScreen(bool colour) {
  if (activeScreen != nullptr) throw std::runtime_error("the screen is in use");
  const char* term = std::getenv("TERM");
  if (term == nullptr || *term == 0)
    throw std::runtime_error(unusableTerminal(term));
  // The short delay must be set before the terminal is started.
  set_escdelay(escapeDelay);
  SCREEN* screen = newterm(nullptr, stdout, stdin);
  if (screen == nullptr) {
    throw std::runtime_error(std::string("TERM=") + term +
                             " is unknown here (no terminfo entry); try "
                             "--print");
  }
  activeScreen = screen;
  if (const std::string why = unusableTerminal(term); !why.empty()) {
    restoreTerminal();
    throw std::runtime_error(why);
  }
  static const bool restoreAtExit = std::atexit(restoreTerminal) == 0;
  (void)restoreAtExit;
  caughtSignal = 0;
  catchEndingSignals();
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  curs_set(0);
  mouseinterval(0);
  mousemask(BUTTON1_PRESSED | BUTTON4_PRESSED | BUTTON5_PRESSED, nullptr);
  colourUsed = colour && has_colors();
  if (colourUsed) {
    start_color();
    use_default_colors();
    init_pair(linkPair, COLOR_YELLOW, -1);
    init_pair(matchPair, COLOR_BLACK, COLOR_YELLOW);
  }
}

TCursesScreen::~TCursesScreen() {
  wakeDescriptor = -1;
  restoreTerminal();
  releaseEndingSignals();
}

int TCursesScreen::width() const {
  return COLS;
}

int TCursesScreen::height() const {
  return LINES;
}

void TCursesScreen::draw(const TFrame& frame) {
  erase();
  for (int y = 0; y < frame.height && y < LINES; ++y) {
    const std::vector<TFrameCell>& row =
        frame.rows[static_cast<std::size_t>(y)];
    for (int x = 0; x < frame.width && x < COLS; ++x) {
      const TFrameCell& cell = row[static_cast<std::size_t>(x)];
      if (cell.ch == 0) continue;
      const wchar_t text[2] = {static_cast<wchar_t>(cell.ch), 0};
      cchar_t shown{};
      setcchar(&shown, text, attributesOf(cell.style), pairOf(cell.style),
               nullptr);
      mvadd_wch(y, x, &shown);
    }
  }
  refresh();
}

TInput TCursesScreen::read() {
  while (true) {
    if (caughtSignal != 0) return {TKey::interrupt};
    // What ncurses holds already comes first; only then is there a wait.
    wint_t ch = 0;
    nodelay(stdscr, TRUE);
    const int kind = get_wch(&ch);
    nodelay(stdscr, FALSE);
    if (kind == ERR) {
      const TWaitEnd end = waitForInput();
      if (end == TWaitEnd::woken) return {TKey::wake};
      if (end == TWaitEnd::gone) {
        // The terminal is gone: end as a hang-up would, whatever the viewer
        // is showing, instead of reading the end of input over and over.
        caughtSignal = SIGHUP;
        return {TKey::interrupt};
      }
      continue;
    }
    if (kind == KEY_CODE_YES) {
      if (ch == KEY_RESIZE) return {TKey::resize, 0, LINES, COLS};
      if (ch == KEY_MOUSE) return mouseInput();
      return {functionKey(static_cast<int>(ch))};
    }
    return characterInput(ch);
  }
}

void TCursesScreen::wakeOn(int descriptor) {
  wakeDescriptor = descriptor;
}

int TCursesScreen::endingSignal() {
  return caughtSignal;
}
