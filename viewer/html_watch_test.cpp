// The live preview of the web export: the site is written again on each
// save, and only then do its pages carry the reloading script.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "testkit/testkit.h"

namespace {

bool contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

TEST(HtmlWatch, EachSaveWritesTheSiteAgainWithANewStamp) {
  testkit::ScopedTempDir dir;
  const auto save = [&](const std::string& text) {
    testkit::writeFile(dir.file("new.txt"), text);
    std::rename(dir.file("new.txt").c_str(), dir.file("guide.txt").c_str());
  };
  const auto read = [&](const char* name) {
    const std::string path = dir.file("site") + "/" + name;
    return testkit::fileExists(path) ? testkit::readFile(path) : std::string();
  };
  save(".topic Start=1\nFirst version\n");
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(10);
  std::string firstStamp;
  int stage = 0;  // 0: waiting for the first site, 1: for the second
  const int status = testkit::runAndSignalWhen(
      KORU_VIEW_BIN, {"--html", "site", "--watch", "guide.txt"}, dir.path(),
      SIGTERM, [&] {
        if (std::chrono::steady_clock::now() > deadline) return true;
        const std::string stamp = read("reload.js");
        const std::string page = read("Start.html");
        if (stage == 0 && contains(page, "First version")) {
          firstStamp = stamp;
          EXPECT_TRUE(contains(page, "<script src=\"live.js\">")) << page;
          EXPECT_TRUE(contains(read("index.html"), "live.js"));
          EXPECT_TRUE(contains(read("live.js"), "reload.js"));
          save(".topic Start=1\nSecond version\n");
          stage = 1;
        }
        return stage == 1 && contains(page, "Second version") &&
               stamp != firstStamp && !stamp.empty();
      });
  EXPECT_EQ(stage, 1);
  EXPECT_TRUE(contains(read("Start.html"), "Second version"));
  EXPECT_EQ(status, 128 + SIGTERM);
}

}  // namespace
