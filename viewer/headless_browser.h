#pragma once

// Headless Chromium for the tests of the exported site: it loads pages from
// disk and dumps their DOM. Where it is missing or cannot start, the tests
// are skipped with a message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace htmltest {

// The browser: KORU_CHROMIUM when set (in the environment, or to CMake),
// else chromium on the PATH.
inline std::string findChromium() {
  if (const char* set = std::getenv("KORU_CHROMIUM"); set && *set) return set;
  if (*KORU_CHROMIUM) return KORU_CHROMIUM;
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    for (const char* name : {"chromium", "chromium-browser"}) {
      std::string candidate = dir + "/" + name;
      if (access(candidate.c_str(), X_OK) == 0) return candidate;
    }
  }
  return {};
}

class Browser {
 public:
  Browser() : chromium_(findChromium()) {}

  // Runs headless Chromium at the window size on the file; an empty result
  // with `why` set when it could not run.
  std::string run(const std::string& file, int width, int height,
                  const std::vector<std::string>& mode) {
    if (chromium_.empty()) {
      why_ =
          "Chromium not found (install Debian's chromium or set "
          "KORU_CHROMIUM)";
      return {};
    }
    std::vector<std::string> args = {"60",
                                     chromium_,
                                     "--headless",
                                     "--disable-gpu",
                                     "--disable-quic",
                                     "--no-first-run",
                                     "--disable-background-networking",
                                     "--disable-component-update",
                                     "--disable-sync",
                                     "--hide-scrollbars",
                                     "--user-data-dir=" + profile_.path(),
                                     "--window-size=" + std::to_string(width) +
                                         "," + std::to_string(height)};
    args.insert(args.end(), mode.begin(), mode.end());
    args.push_back("file://" + file);
    // Its sandbox cannot run as root.
    if (geteuid() == 0) args.insert(args.begin() + 2, "--no-sandbox");
    const testkit::RunResult result =
        testkit::runProgram("/usr/bin/timeout", args, "", profile_.path());
    if (result.exitCode != 0) {
      why_ = "Chromium could not start (exit " +
             std::to_string(result.exitCode) + "): " +
             result.err.substr(result.err.size() > 400 ? result.err.size() - 400
                                                       : 0);
      return {};
    }
    return result.out.empty() ? std::string(" ") : result.out;
  }
  std::string dom(const std::string& file, int width = 1000) {
    return run(file, width, 800, {"--dump-dom"});
  }
  // The DOM once the page has had time to go on to another page.
  std::string domAfterRefresh(const std::string& file) {
    return run(file, 1000, 800, {"--virtual-time-budget=3000", "--dump-dom"});
  }
  const std::string& why() const { return why_; }

 private:
  std::string chromium_;
  testkit::ScopedTempDir profile_;
  std::string why_;
};

#define SKIP_WITHOUT_BROWSER(result, browser) \
  if ((result).empty()) GTEST_SKIP() << (browser).why()

}  // namespace htmltest
