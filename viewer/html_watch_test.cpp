// The live preview of the web export: the site is written again on each
// save, and only then do its pages carry the reloading script.

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>

#include "testkit/testkit.h"
#include "viewer/headless_browser.h"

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

// The script of the live site in a real browser. This reload.js counts the
// page's loads in window.name, which a reload keeps, and hands over a new
// stamp once: on the second check of the first load.
TEST(HtmlWatch, APageReloadsOnceTheStampChanges) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("guide.txt"), ".topic Start=1\nThe start\n");
  const std::string site = dir.file("site");
  const int status = testkit::runAndSignalWhen(
      KORU_VIEW_BIN, {"--html", "site", "--watch", "guide.txt"}, dir.path(),
      SIGTERM, [&] { return testkit::fileExists(site + "/reload.js"); });
  ASSERT_EQ(status, 128 + SIGTERM);
  testkit::writeFile(site + "/reload.js",
                     "if (!window.counted) {\n"
                     "  window.counted = true;\n"
                     "  window.name = String(Number(window.name || 0) + 1);\n"
                     "}\n"
                     "document.body.setAttribute('data-loads', window.name);\n"
                     "window.checks = (window.checks || 0) + 1;\n"
                     "koruSiteStamp(window.name === '1' && window.checks > 1\n"
                     "              ? 'new' : 'old');\n");
  htmltest::Browser browser;
  const std::string dom = browser.domAfterRefresh(site + "/Start.html");
  SKIP_WITHOUT_BROWSER(dom, browser);
  EXPECT_TRUE(contains(dom, "data-loads=\"2\"")) << dom;
  EXPECT_TRUE(contains(dom, "The start")) << dom;
}

}  // namespace
