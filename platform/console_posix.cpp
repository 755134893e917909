#include "platform/console.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <iterator>

namespace {

constexpr int inputFd = STDIN_FILENO;

// The signals that end the process by default while it waits for a key and
// would otherwise leave the terminal without echo.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr std::size_t endingSignalCount = std::size(endingSignals);

// Read by the signal handler, so set before the handlers are installed.
termios savedModes;
struct sigaction previousActions[endingSignalCount];

// A byte read, or noKeystroke at end of input or on a read error.
int readByte() {
  unsigned char byte = 0;
  for (;;) {
    const ssize_t count = read(inputFd, &byte, 1);
    if (count == 1) return byte;
    if (count < 0 && errno == EINTR) continue;
    return noKeystroke;
  }
}

// Only async-signal-safe calls: the modes go back, then the signal is raised
// again under the action it had before the prompt (the default, or the
// clean-up of files being written), which acts on it once this returns.
extern "C" void restoreModesAndReraise(int signalNumber) {
  tcsetattr(inputFd, TCSANOW, &savedModes);
  for (std::size_t i = 0; i < endingSignalCount; ++i)
    if (endingSignals[i] == signalNumber)
      sigaction(signalNumber, &previousActions[i], nullptr);
  raise(signalNumber);
}

void installSignalHandlers() {
  struct sigaction action {};
  action.sa_handler = restoreModesAndReraise;
  sigemptyset(&action.sa_mask);
  for (int signalNumber : endingSignals)
    sigaddset(&action.sa_mask, signalNumber);
  for (std::size_t i = 0; i < endingSignalCount; ++i) {
    sigaction(endingSignals[i], nullptr, &previousActions[i]);
    // A signal the caller chose to ignore (nohup) stays ignored.
    if (previousActions[i].sa_handler == SIG_IGN) continue;
    sigaction(endingSignals[i], &action, nullptr);
  }
}

void restoreSignalHandlers() {
  for (std::size_t i = 0; i < endingSignalCount; ++i)
    sigaction(endingSignals[i], &previousActions[i], nullptr);
}

// A key that sends more than one byte starts with escape (cursor and
// function keys) or with a non-ASCII lead byte (a multi-byte character).
bool startsLongerKey(int byte) {
  return byte == 0x1B || byte >= 0x80;
}

// Throws away the rest of a key's bytes so that they do not reach whatever
// reads the terminal next (the shell); the terminal sends them together, so
// a short pause means the key is complete.
void discardRestOfKey() {
  constexpr int pauseMilliseconds = 30;
  constexpr int maxReads = 16;
  for (int reads = 0; reads < maxReads; ++reads) {
    pollfd input{inputFd, POLLIN, 0};
    if (poll(&input, 1, pauseMilliseconds) <= 0) return;
    char discarded[64];
    if (read(inputFd, discarded, sizeof discarded) <= 0) return;
  }
}

int readTerminalKeystroke() {
  installSignalHandlers();
  termios keyModes = savedModes;
  keyModes.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  keyModes.c_cc[VMIN] = 1;
  keyModes.c_cc[VTIME] = 0;
  tcsetattr(inputFd, TCSANOW, &keyModes);
  const int key = readByte();
  if (key != noKeystroke && startsLongerKey(key)) discardRestOfKey();
  tcsetattr(inputFd, TCSANOW, &savedModes);
  restoreSignalHandlers();
  return key;
}

}  // namespace

int readKeystroke() {
  if (!isatty(inputFd) || tcgetattr(inputFd, &savedModes) != 0)
    return readByte();
  return readTerminalKeystroke();
}
