#pragma once

// A program in a real terminal, for the tests of the viewer: tmux runs it
// at a fixed size, send-keys types and capture-pane reads the screen.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "testkit/testkit.h"

namespace tmux_terminal {

using namespace std::chrono_literals;

inline constexpr auto patience = 5s;  // how long a screen may take to appear

inline std::string quoted(const std::string& text) {
  std::string result = "'";
  for (char ch : text) {
    if (ch == '\'') {
      result += "'\\''";
    } else {
      result += ch;
    }
  }
  return result + "'";
}

// One tmux server of its own, with one window running a shell command.
class TTmux {
 public:
  TTmux()
      : socket_("koru-view-test-" + std::to_string(::getpid()) + "-" +
                std::to_string(++sessions_)) {}
  ~TTmux() { tmux({"kill-server"}); }
  TTmux(const TTmux&) = delete;
  TTmux& operator=(const TTmux&) = delete;

  // Starts the command at the size; false when tmux cannot start.
  bool start(const std::string& command, int width, int height,
             const std::string& dir) {
    const testkit::RunResult result =
        tmux({"new-session", "-d", "-x", std::to_string(width), "-y",
              std::to_string(height), "-c", dir, "sh -c " + quoted(command)});
    startError_ = result.err;
    return result.exitCode == 0;
  }
  const std::string& startError() const { return startError_; }

  void keys(const std::vector<std::string>& names) {
    std::vector<std::string> args{"send-keys", "-t", "0"};
    args.insert(args.end(), names.begin(), names.end());
    tmux(args);
  }
  // Sends bytes as they are, given in hex.
  void bytes(const std::vector<std::string>& hex) {
    std::vector<std::string> args{"send-keys", "-t", "0", "-H"};
    args.insert(args.end(), hex.begin(), hex.end());
    tmux(args);
  }
  void resize(int width, int height) {
    tmux({"resize-window", "-t", "0", "-x", std::to_string(width), "-y",
          std::to_string(height)});
  }

  // The screen as text; with `styled`, with the escape sequences of its
  // attributes.
  std::string screen(bool styled = false) {
    std::vector<std::string> args{"capture-pane", "-p", "-t", "0"};
    if (styled) args.push_back("-e");
    return tmux(args).out;
  }
  // Waits until the screen holds the text and has stopped changing (a
  // capture may fall in the middle of drawing); the screen then.
  std::string waitFor(const std::string& text, bool styled = false) {
    const auto deadline = std::chrono::steady_clock::now() + patience;
    std::string shown = screen(styled);
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(10ms);
      const std::string again = screen(styled);
      if (again == shown && shown.find(text) != std::string::npos) {
        return shown;
      }
      shown = again;
    }
    ADD_FAILURE() << "the screen never showed " << text << ":\n" << shown;
    return shown;
  }

 private:
  testkit::RunResult tmux(const std::vector<std::string>& args) {
    std::vector<std::string> all{"tmux",  "-u", "-L",
                                 socket_, "-f", "/dev/null"};
    all.insert(all.end(), args.begin(), args.end());
    return testkit::runProgram("/usr/bin/env", all, "", "");
  }

  static inline int sessions_ = 0;
  std::string socket_;
  std::string startError_;
};

inline bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The line of the screen (from 0).
inline std::string lineOf(const std::string& screen, int n) {
  std::size_t at = 0;
  for (int i = 0; i < n && at != std::string::npos; ++i) {
    at = screen.find('\n', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos) return {};
  return screen.substr(at, screen.find('\n', at) - at);
}

}  // namespace tmux_terminal
