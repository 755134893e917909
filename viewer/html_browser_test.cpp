// The exported site in a real browser: headless Chromium loads the pages
// from disk, and the tests read the DOM it dumps and the sizes of the
// rendered text. Where Chromium is missing or cannot start, the tests are
// skipped with a message.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

#include "viewer/headless_browser.h"
#include "viewer/html_site_fixture.h"

namespace {

using htmltest::Browser;
using htmltest::SiteFixture;

constexpr const char* layoutSource =
    ".topic Layout, Other\n"
    "This wrapped paragraph is long enough to need several lines in a narrow\n"
    "window and fewer in a wide one, since the browser reflows it to the\n"
    "width of the window while keeping its blanks, as in {the viewer:Two}.\n"
    "Words like and/or or non-stop are never broken where the help viewer\n"
    "would not break them, and {Missing} is a broken reference.\n"
    "\n"
    " A fixed paragraph keeps its lines as they are, however narrow the\n"
    " window is: this line and the next are longer than the narrow window.\n"
    " 0123456789 0123456789 0123456789 0123456789 0123456789 0123456789 012\n"
    ".topic Two\n"
    "Back to {Layout}.\n";

TEST(HtmlBrowser, ContentsPageListsEveryTopic) {
  SiteFixture site(layoutSource);
  ASSERT_EQ(site.exportSite({"--title", "Layout & more"}).exitCode, 0);
  Browser browser;
  const std::string dom = browser.dom(site.dir.file("site/index.html"));
  SKIP_WITHOUT_BROWSER(dom, browser);
  EXPECT_NE(dom.find("<title>Layout &amp; more</title>"), std::string::npos);
  EXPECT_NE(dom.find("<ol class=\"contents\">\n"
                     "<li><a href=\"Layout.html\">Layout</a></li>\n"
                     "<li><a href=\"Two.html\">Back to Layout.</a></li>\n"
                     "</ol>"),
            std::string::npos)
      << dom;
  // Names with the title of their topic beside them, once.
  EXPECT_NE(dom.find("<li><a href=\"Layout.html\">Other</a> <span "
                     "class=\"title\">Layout</span></li>"),
            std::string::npos);
  EXPECT_NE(dom.find("<li><a href=\"Layout.html\">Layout</a></li>"),
            std::string::npos);
  // The search script ran and showed its box.
  EXPECT_NE(dom.find("<p id=\"search\"><input"), std::string::npos) << dom;
}

TEST(HtmlBrowser, TopicPageAsTheBrowserSeesIt) {
  SiteFixture site(layoutSource);
  ASSERT_EQ(site.exportSite().exitCode, 0);
  Browser browser;
  const std::string dom = browser.dom(site.dir.file("site/Layout.html"));
  SKIP_WITHOUT_BROWSER(dom, browser);
  EXPECT_NE(
      dom.find("<a rel=\"next\" href=\"Two.html\">Next: Back to Layout.</a>"),
      std::string::npos)
      << dom;
  EXPECT_NE(dom.find("as in <a href=\"Two.html\">the&nbsp;viewer</a>."),
            std::string::npos);
  EXPECT_NE(dom.find("<span class=\"nw\">and/or</span>"), std::string::npos);
  EXPECT_NE(dom.find("<span class=\"broken\" title=\"Broken reference: the "
                     "topic it names was never defined\">Missing</span>"),
            std::string::npos);
  // The empty line before the fixed paragraph survived parsing: the text
  // in the DOM begins with its line feed.
  EXPECT_NE(dom.find("<pre>\n A fixed paragraph"), std::string::npos);

  // A further name's page leads to the topic.
  const std::string other =
      browser.domAfterRefresh(site.dir.file("site/Other.html"));
  EXPECT_NE(other.find("<h1>Layout</h1>"), std::string::npos) << other;
}

// The contents page with a probe that types into the box of the full-text
// search and, with `follow`, follows the first result once it is there.
std::string searchProbe(const SiteFixture& site, const std::string& words,
                        bool follow) {
  std::string page = site.page("index.html");
  const std::string probe =
      "<script>\n"
      "var q = document.querySelector('#fulltext input');\n"
      "q.value = '" +
      words +
      "';\n"
      "q.dispatchEvent(new Event('input'));\n" +
      (follow ? "var wait = setInterval(function () {\n"
                "  var a = document.querySelector('#found li a');\n"
                "  if (a) { clearInterval(wait); location.href = a.href; }\n"
                "}, 20);\n"
              : "") +
      "</script>\n";
  page.insert(page.find("</body>"), probe);
  testkit::writeFile(site.dir.file("site/probe.html"), page);
  return site.dir.file("site/probe.html");
}

// From disk, with no server: a word of the text finds its topic, with the
// line around it and the word marked, and the result leads to the topic.
TEST(HtmlBrowser, FullTextSearchFindsTopicsByTheirText) {
  SiteFixture site(layoutSource);
  ASSERT_EQ(site.exportSite().exitCode, 0);
  Browser browser;
  const std::string dom =
      browser.domAfterRefresh(searchProbe(site, "reflows narrow", false));
  SKIP_WITHOUT_BROWSER(dom, browser);
  EXPECT_NE(dom.find("<p>1 topic</p>"), std::string::npos) << dom;
  EXPECT_NE(dom.find("<li><a href=\"Layout.html#:~:text=reflows\">Layout</a> "
                     "<span class=\"line\">"),
            std::string::npos)
      << dom;
  EXPECT_NE(dom.find("<mark>reflows</mark>"), std::string::npos) << dom;
  const std::string none =
      browser.domAfterRefresh(searchProbe(site, "unicorn", false));
  EXPECT_NE(none.find("No topic holds these words."), std::string::npos)
      << none;
  const std::string followed =
      browser.domAfterRefresh(searchProbe(site, "Back", true));
  EXPECT_NE(followed.find("<h1>Back to <a href=\"Layout.html\">Layout</a>."
                          "</h1>"),
            std::string::npos)
      << followed;
}

// The number of lines each paragraph of the page takes, from the height of
// its content (without a scroll bar) and its line height.
std::vector<int> paragraphLines(Browser& browser, const SiteFixture& site,
                                int width) {
  std::string page = site.page("Layout.html");
  const std::string probe =
      "<script>\n"
      "for (const block of document.querySelectorAll('main > *')) {\n"
      "  block.dataset.lines = Math.round(block.clientHeight /\n"
      "      parseFloat(getComputedStyle(block).lineHeight));\n"
      "}\n"
      "</script>\n";
  page.insert(page.find("</body>"), probe);
  testkit::writeFile(site.dir.file("site/probe.html"), page);
  const std::string dom = browser.dom(site.dir.file("site/probe.html"), width);
  std::vector<int> lines;
  for (const std::string& count : htmltest::attributeValues(dom, "data-lines"))
    lines.push_back(std::stoi(count));
  return lines;
}

TEST(HtmlBrowser, WrappedParagraphsReflowAndFixedOnesDoNot) {
  SiteFixture site(layoutSource);
  ASSERT_EQ(site.exportSite().exitCode, 0);
  Browser browser;
  const std::vector<int> wide = paragraphLines(browser, site, 1200);
  if (wide.empty() && !browser.why().empty()) GTEST_SKIP() << browser.why();
  // A phone's width.
  const std::vector<int> narrow = paragraphLines(browser, site, 400);
  ASSERT_EQ(wide.size(), 2u);
  ASSERT_EQ(narrow.size(), 2u);
  EXPECT_GT(narrow[0], wide[0]) << "the wrapped paragraph reflows";
  EXPECT_GE(wide[0], 3);
  // The empty line and the three lines of the text.
  EXPECT_EQ(wide[1], 4);
  EXPECT_EQ(narrow[1], 4) << "the fixed paragraph keeps its lines";
}

// Pictures of the bundled guide's site, as docs/koru-view.md shows them;
// written to KORU_SCREENSHOTS when that names a folder.
TEST(HtmlBrowser, Screenshots) {
  SiteFixture site(testkit::readFile(KORU_SOURCE_DIR "/examples/guide.txt"));
  ASSERT_EQ(site.exportSite({"--title", "The koru guide"}).exitCode, 0);
  const char* keep = std::getenv("KORU_SCREENSHOTS");
  const std::string folder = keep && *keep ? keep : site.dir.path();
  Browser browser;
  for (const auto& [page, width] : {std::pair<std::string, int>{"index", 720},
                                    {"Paragraphs", 720},
                                    {"Paragraphs", 380}}) {
    const std::string picture =
        folder + "/site-" + page + "-" + std::to_string(width) + ".png";
    const std::string ran =
        browser.run(site.dir.file("site/" + page + ".html"), width, 640,
                    {"--screenshot=" + picture});
    SKIP_WITHOUT_BROWSER(ran, browser);
    EXPECT_EQ(testkit::readFile(picture).substr(0, 8), "\x89PNG\r\n\x1A\n");
  }
}

}  // namespace
