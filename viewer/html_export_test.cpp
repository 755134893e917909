/*
 * Builds help files from source text, runs the viewer's export on them and compares the written
 * site, the exit status and the messages with what is expected. Each test has a SiteFixture of its
 * own, whose folder holds help.txt, help.HLP and help.H and, once exported, the folder "site" that
 * files() and page() read. Exports within one test share that folder, so a later one has to be
 * allowed to replace what an earlier one left. Tests that damage or remove an input do so after
 * the fixture has built it and before they export.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <deque>
#include <iterator>
#include <thread>

#include "viewer/html_site_fixture.h"

namespace {

using htmltest::SiteFixture;

// Text before the first header (its first line dropped) is a topic no name
// reaches; Old's number is taken by a later topic; Case and case differ
// only in case; Nowhere is never defined.
constexpr const char* sampleSource =
    "Dropped first line\n"
    "Text before any header.\n"
    ".topic Intro, Start\n"
    "Welcome. Read about {the editor:Editor}, the {Case} and {case} topics,\n"
    "and {Nowhere}.\n"
    "\n"
    "  Fixed <line> & more\n"
    ".topic Editor=4660\n"
    "The editor. <script>alert(\"x\")</script> &amp; 'quotes' \"double\".\n"
    "Back to {Intro}.\n"
    ".topic Old=20\n"
    "Replaced.\n"
    ".topic Case\n"
    "Upper.\n"
    ".topic case, New=20\n"
    "Lower.\n";

// Takes in the stylesheet link as well as links to pages, so callers that follow pages pick out
// the names ending in ".html".
std::vector<std::string> hrefs(const std::string& page) {
  return htmltest::attributeValues(page, "href");
}

std::string lower(std::string text) {
  // std::tolower is defined only for EOF and the values of an unsigned char; where plain char is
  // signed, a byte such as 0x82 would arrive as a negative number.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) {
    return static_cast<char>(std::tolower(c));
  });
  return text;
}

TEST(HtmlExport, EveryLinkLeadsToAFileAndEveryTopicIsReached) {
  SiteFixture site(sampleSource);
  const testkit::RunResult run = site.exportSite();
  ASSERT_EQ(run.exitCode, 0) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "");
  // One page per record (the unnamed ones by ordinal), one per further
  // name, and the site's own files.
  const std::set<std::string> files = site.files();
  // The first and fourth records have no name that leads to them and so become topic-1 and
  // topic-4. Old keeps a page, though its number 20 now belongs to a later topic. Names are
  // compared in lower case, so Case.html leaves only case~2.html for the record named case.
  EXPECT_EQ(files,
            (std::set<std::string>{
                ".koru-view-site", "Case.html", "Editor.html", "Intro.html",
                "New.html", "Old.html", "Start.html", "case~2.html",
                "index.html", "search-index.js", "search.js", "style.css",
                "topic-1.html", "topic-4.html"}));
  // The set comes out smaller than the list if two names fold to one, as Case.html and case.html
  // would; where case is ignored, one of those files would overwrite the other.
  std::set<std::string> folded;
  for (const std::string& file : files) folded.insert(lower(file));
  EXPECT_EQ(folded.size(), files.size()) << "names apart only by case";

  // Every page's links lead to files of the site; every topic page (all
  // but the pages that lead on to another) is reached from the contents.
  std::set<std::string> reached;
  // The start page is not marked as reached here. It gets in when a page links back to it, so the
  // check below holds for it too, and it is read at most twice.
  std::deque<std::string> queue = {"index.html"};
  for (; !queue.empty(); queue.pop_front()) {
    for (const std::string& href : hrefs(site.page(queue.front()))) {
      // The insertion succeeds only the first time a name is seen, so the walk ends even though
      // Intro and Editor link to each other.
      if (href.ends_with(".html") && reached.insert(href).second)
        queue.push_back(href);
    }
  }
  for (const std::string& file : files) {
    if (!file.ends_with(".html")) continue;
    const std::string page = site.page(file);
    for (const std::string& href : hrefs(page))
      EXPECT_TRUE(files.count(href)) << file << " -> " << href;
    // A page with a refresh only forwards, as Start.html does. The contents link straight to the
    // target, so nothing has to lead to it.
    if (page.find("http-equiv=\"refresh\"") == std::string::npos) {
      EXPECT_TRUE(reached.count(file)) << file;
    }
  }
}

// Past --max-pages topics that no index entry reaches (the text before the
// first header, Old's replaced topic), they share one page at the end of
// the contents instead of a page each; up to it they keep their pages.
TEST(HtmlExport, ManyUnreachedTopicsShareOnePage) {
  SiteFixture site(sampleSource);
  // Two topics are unreached, and 2 is not more than the limit of 2, so both keep their pages.
  ASSERT_EQ(site.exportSite({"--max-pages", "2"}).exitCode, 0);
  EXPECT_TRUE(site.files().count("topic-4.html"));

  // This export replaces the site of the one above, so topic-1.html and topic-4.html have to be
  // gone from the folder and not merely unlinked.
  const testkit::RunResult run = site.exportSite({"--max-pages", "1"});
  ASSERT_EQ(run.exitCode, 0) << run.err;
  // The notice is a warning and no failure: runHtml prints what writeHtmlSite returns on standard
  // error and still returns 0.
  EXPECT_EQ(run.err,
            "koru-view: 2 topics that no index entry reaches are listed on "
            "one page, unreached.html, instead of a page each (more than "
            "1)\n");
  const std::set<std::string> files = site.files();
  EXPECT_FALSE(files.count("topic-1.html"));
  EXPECT_FALSE(files.count("topic-4.html"));
  const std::string listed = site.page("unreached.html");
  // The two headings divide the page: text ahead of the second belongs to topic 1, text after it
  // to topic 4.
  const std::size_t first = listed.find("<h2 id=\"topic-1\">Topic 1</h2>");
  const std::size_t second = listed.find("<h2 id=\"topic-4\">Topic 4</h2>");
  ASSERT_NE(first, std::string::npos) << listed;
  ASSERT_NE(second, std::string::npos) << listed;
  EXPECT_LT(listed.find("Text before any header."), second);
  EXPECT_GT(listed.find("Replaced."), second);
  EXPECT_TRUE(listed.ends_with("</html>\n"));
  // The contents end with it; the pages around it lead past it.
  const std::vector<std::string> contents = hrefs(site.page("index.html"));
  EXPECT_NE(std::find(contents.begin(), contents.end(), "unreached.html"),
            contents.end());
  // The neighbours of the two topics must not go on naming topic-1.html or topic-4.html as their
  // previous or next page.
  for (const std::string& file : files) {
    if (!file.ends_with(".html")) continue;
    for (const std::string& href : hrefs(site.page(file)))
      EXPECT_TRUE(files.count(href)) << file << " -> " << href;
  }
}

TEST(HtmlExport, PagesAsWritten) {
  // Covers in little a topic with two names, a link whose text differs from its target, a
  // reference to nothing, an indented line, and both a first and a last page.
  SiteFixture site(
      ".topic A, B\n"
      "See {x y:C} and {Missing}.\n"
      "\n"
      " fixed\n"
      ".topic C\n"
      "Back.\n");
  ASSERT_EQ(site.exportSite({"--title", "T"}).exitCode, 0);
  // A is the first topic, so Previous is plain text while Next is a link that shows C's title. A's
  // first paragraph serves twice: as the heading, with its links, and as the title, without them.
  // The space within the link text becomes a no-break space in the heading but stays a plain one
  // in the title.
  EXPECT_EQ(
      site.page("A.html"),
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<title>See x y and Missing. - T</title>\n"
      "<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n"
      "<body>\n<header>\n<nav>\n"
      "<a rel=\"contents\" href=\"index.html\" title=\"T\">Contents</a>\n"
      "<span class=\"none\">Previous</span>\n"
      "<a rel=\"next\" href=\"C.html\">Next: Back.</a>\n"
      "</nav>\n<p class=\"site\">T</p>\n"
      "<h1>See <a href=\"C.html\">x&nbsp;y</a> and "
      "<span class=\"broken\" title=\"Broken reference: the topic it "
      "names was never defined\">Missing</span>.</h1>\n"
      "</header>\n<main>\n"
      "<pre>\n fixed\n</pre>\n"
      "</main>\n</body>\n</html>\n");
  // B is just a further name of A, so its page forwards to A.html at once; the link in the body
  // serves where the refresh is not followed.
  EXPECT_EQ(
      site.page("B.html"),
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<meta http-equiv=\"refresh\" content=\"0; url=A.html\">\n"
      "<title>B</title>\n"
      "<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n"
      "<body>\n<p><a href=\"A.html\">B</a></p>\n</body>\n</html>\n");
  // The contents have one entry per topic and the names one entry per name, so A.html is listed
  // once above and twice below. B links to A.html directly and not by way of B.html. Both search
  // fields and the section for their results are written hidden.
  EXPECT_EQ(
      site.page("index.html"),
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n"
      "<title>T</title>\n"
      "<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n"
      "<body>\n<header>\n<h1>T</h1>\n</header>\n"
      "<p id=\"search\" hidden><input type=\"search\" placeholder=\"Find "
      "a topic\" aria-label=\"Find a topic\"></p>\n"
      "<p id=\"fulltext\" hidden><input type=\"search\" "
      "placeholder=\"Search the text\" aria-label=\"Search the text\"></p>\n"
      "<section id=\"found\" hidden>\n<h2>Found</h2>\n<p></p>\n<ol></ol>\n"
      "</section>\n"
      "<main>\n<h2>Contents</h2>\n<ol class=\"contents\">\n"
      "<li><a href=\"A.html\">See x y and Missing.</a></li>\n"
      "<li><a href=\"C.html\">Back.</a></li>\n"
      "</ol>\n<h2>Names</h2>\n<ul class=\"names\">\n"
      "<li><a href=\"A.html\">A</a> <span class=\"title\">See x y and "
      "Missing.</span></li>\n"
      "<li><a href=\"A.html\">B</a> <span class=\"title\">See x y and "
      "Missing.</span></li>\n"
      "<li><a href=\"C.html\">C</a> <span class=\"title\">Back.</span>"
      "</li>\n"
      "</ul>\n</main>\n<script src=\"search.js\"></script>\n"
      "</body>\n</html>\n");
}

TEST(HtmlExport, TextFromTheFileNeverBecomesMarkup) {
  SiteFixture site(sampleSource);
  // The title comes from the command line and not from the help file, but gets the same escaping.
  ASSERT_EQ(site.exportSite({"--title", "<b>\"T\" & 'U'</b>"}).exitCode, 0);
  const std::string editor = site.page("Editor.html");
  // An ampersand is escaped even where the source already spells out an entity, so that the reader
  // sees the characters as they were typed; hence the doubled form in this list.
  for (const char* escaped :
       {"&lt;script&gt;alert(&quot;x&quot;)&lt;/script&gt;", "&amp;amp;",
        "&#39;quotes&#39;", "&quot;double&quot;."})
    EXPECT_NE(editor.find(escaped), std::string::npos) << escaped;
  EXPECT_NE(site.page("Intro.html").find("Fixed &lt;line&gt; &amp; more"),
            std::string::npos);
  const std::string title =
      "&lt;b&gt;&quot;T&quot; &amp; &#39;U&#39;&lt;/b&gt;";
  EXPECT_NE(editor.find(" - " + title + "</title>"), std::string::npos);
  EXPECT_NE(site.page("index.html").find("<h1>" + title + "</h1>"),
            std::string::npos);
  // The bold tag could come only from the title, and a script tag without attributes only from
  // Editor's text. The script element that the index page really has carries a src attribute, so
  // it does not match.
  for (const std::string& file : site.files()) {
    if (!file.ends_with(".html")) continue;
    const std::string page = site.page(file);
    EXPECT_EQ(page.find("<b>"), std::string::npos) << file;
    EXPECT_EQ(page.find("<script>"), std::string::npos) << file;
  }
}

TEST(HtmlExport, TextIsDecodedAsEncodingSays) {
  // 0x82 is e acute in code page 437 and no UTF-8 at all. A word with a
  // CJK character is kept whole, since browsers break beside those.
  SiteFixture site(
      ".topic A\ncaf\x82 {caf\x82 au lait:A} \xE6\xBC\xA2\xE5\xAD\x97s\n");
  ASSERT_EQ(site.exportSite().exitCode, 0);
  // Without --encoding, 0x82 is invalid and gives U+FFFD, the bytes EF BF BD, in running text and
  // link text alike.
  EXPECT_NE(
      site.page("A.html").find(
          "caf\xEF\xBF\xBD <a href=\"A.html\">caf\xEF\xBF\xBD&nbsp;au&nbsp;"
          "lait</a>"),
      std::string::npos);
  // The help file is the same as before; only the option differs. Under cp437 the byte 0x82 gives
  // U+00E9, written as the UTF-8 bytes C3 A9.
  ASSERT_EQ(site.exportSite({"--encoding", "cp437"}).exitCode, 0);
  EXPECT_NE(
      site.page("A.html").find("caf\xC3\xA9 <a href=\"A.html\">caf\xC3\xA9"
                               "&nbsp;au&nbsp;lait</a>"),
      std::string::npos);
}

TEST(HtmlExport, ReferencesWithoutATopicAreMarkedNotLinked) {
  // Editor's number is 4660 (34 12): turn the link to it into one to 4661,
  // a context without a topic.
  SiteFixture site(".topic Intro\nGo to {Editor}.\n.topic Editor=4660\nx\n");
  std::string help = testkit::readFile(site.dir.file("help.HLP"));
  // The length is given because the pattern holds a zero byte, at which a string made from the
  // bare literal would end.
  const std::size_t link = help.find(std::string("\x34\x12\x07\x00\x06", 5));
  ASSERT_NE(link, std::string::npos);
  // Changing the low byte is enough: 35 12 is 0x1235, which is 4661.
  help[link] = '\x35';
  testkit::writeFile(site.dir.file("help.HLP"), help);
  ASSERT_EQ(site.exportSite().exitCode, 0);
  // The link text is still shown, only without a link. The message gives the number, unlike the
  // one for a name that was never defined, because here the name was fine when the file was built.
  EXPECT_NE(site.page("Intro.html")
                .find("Go to <span class=\"broken\" title=\"Broken reference: "
                      "context 4661 has no topic\">Editor</span>."),
            std::string::npos)
      << site.page("Intro.html");
}

TEST(HtmlExport, LinksPastTheFirst64KBOfATopicStayInPlace) {
  // About 70 KB of text before the last link, whose stored start is its
  // position less 65536; a link in each paragraph on the way (the stored
  // start cannot tell a link 64 KB further on without one).
  std::string source = ".topic A\n";
  const std::string line(239, 'x');
  for (int paragraph = 0; paragraph < 18; ++paragraph) {
    source += "{B}\n";
    for (int i = 0; i < 16; ++i) source += line + "\n";
    source += "\n";
  }
  source += "end {B} here\n.topic B\nx\n";
  SiteFixture site(source);
  ASSERT_EQ(site.exportSite().exitCode, 0);
  const std::string page = site.page("A.html");
  EXPECT_NE(page.find("end <a href=\"B.html\">B</a> here"), std::string::npos);
  // A is the first topic and has no link to a previous page, which leaves 3 links outside the
  // text. The other 19 are one in each of the 18 paragraphs and the one at the end.
  EXPECT_EQ(htmltest::attributeValues(page, "href").size(), 3u + 19u)
      << "style, contents, next and the links";
  // Were the last link put at its stored start, it would land roughly 3600 bytes in (69120 - 65536
  // = 3584, plus the short lines), among the x's of the first paragraph.
  EXPECT_EQ(page.find("x<a"), std::string::npos) << "a link inside the x's";
}

TEST(HtmlExport, WithoutSymbolFileTopicsGoByNumber) {
  SiteFixture site(".topic A\n{B}\n\nOn.\n.topic B\n{A}\n");
  // Unless another is given, the viewer looks for the symbol file beside the help file, so
  // removing it takes the topic names away.
  std::filesystem::remove(site.dir.file("help.H"));
  ASSERT_EQ(site.exportSite().exitCode, 0);
  EXPECT_EQ(site.files(),
            (std::set<std::string>{".koru-view-site", "index.html",
                                   "search-index.js", "search.js", "style.css",
                                   "topic-1.html", "topic-2.html"}));
  // The link still reads B, since its text is part of the topic; only the file it leads to is now
  // named by number.
  EXPECT_NE(site.page("topic-1.html").find("<a href=\"topic-2.html\">B</a>"),
            std::string::npos);
  // Pages go by their place in the file, titles by context number.
  EXPECT_NE(site.page("topic-2.html").find("<h1>Topic 4</h1>"),
            std::string::npos);

  // One that is there but is no symbol file is named.
  testkit::writeFile(site.dir.file("help.H"), "not symbols\n");
  // runHtml warns when the symbol file exists but cannot be used, and says nothing of one that is
  // missing. Either way the export succeeds, here over the site written above.
  const testkit::RunResult run = site.exportSite();
  EXPECT_EQ(run.exitCode, 0);
  EXPECT_NE(run.err.find("help.H"), std::string::npos) << run.err;
  EXPECT_TRUE(run.err.ends_with("; topics are named by number\n")) << run.err;
  EXPECT_TRUE(site.files().count("topic-1.html"));
}

TEST(HtmlExport, ReplacesOnlyItsOwnSites) {
  SiteFixture site(".topic A\nText.\n");
  std::filesystem::create_directory(site.dir.file("site"));
  testkit::writeFile(site.dir.file("site/notes.txt"), "mine");
  const testkit::RunResult refused = site.exportSite();
  EXPECT_EQ(refused.exitCode, 1);
  EXPECT_EQ(refused.out, "");
  EXPECT_EQ(refused.err,
            "koru-view: site: exists and is not a site written by koru-view; "
            "--force replaces it\n");
  // The refusal comes before the folder is touched.
  EXPECT_EQ(site.files(), std::set<std::string>{"notes.txt"});

  // The folder is replaced as a whole and not added to, so the file put there by hand goes too.
  ASSERT_EQ(site.exportSite({"--force"}).exitCode, 0);
  EXPECT_FALSE(site.files().count("notes.txt"));
  // A site written before is replaced without asking, and nothing is left
  // beside it.
  ASSERT_EQ(site.exportSite().exitCode, 0);
  // A new site is built in a folder whose name starts with "site.new-"; one that stayed behind
  // would show up in this listing.
  std::set<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(site.dir.path()))
    beside.insert(entry.path().filename().string());
  EXPECT_EQ(beside,
            (std::set<std::string>{"help.H", "help.HLP", "help.txt", "site"}));
}

// Never, even with --force, a folder that holds the working folder or what
// the site is made from; checked before anything is written.
TEST(HtmlExport, RefusesAFolderThatHoldsItsInputs) {
  SiteFixture site(".topic A\nText.\n");
  // The viewer runs in this folder, so as a target it would be both the working folder and the
  // place of the inputs.
  const std::string work = site.dir.path();
  std::filesystem::create_directory(site.dir.file("sub"));
  // With copies of both inputs in it, sub can be refused for what it holds, although the working
  // folder lies outside it.
  std::filesystem::copy(site.dir.file("help.HLP"), site.dir.file("sub"));
  std::filesystem::copy(site.dir.file("help.H"), site.dir.file("sub"));
  // Every case passes --force. The last one takes the help file from outside sub and only the
  // symbol file from within, which shows that each input is checked for itself.
  const struct {
    std::vector<std::string> args;
    std::string message;
  } cases[] = {
      {{"--html", work, "--force", "help.HLP"},
       work + ": holds the working folder"},
      {{"--html", "sub", "--force", "sub/help.HLP"},
       "sub: holds sub/help.HLP, which the site is made from"},
      {{"--html", "sub", "--force", "help.HLP", "sub/help.H"},
       "sub: holds sub/help.H, which the site is made from"},
  };
  for (const auto& c : cases) {
    const testkit::RunResult run = site.view(c.args);
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "koru-view: " + c.message + "\n");
  }
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(work))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left,
            (std::set<std::string>{"help.H", "help.HLP", "help.txt", "sub"}));
  // The two copies are still there and nothing was added; a default-constructed iterator marks the
  // end of the listing.
  EXPECT_EQ(
      std::distance(std::filesystem::directory_iterator(site.dir.file("sub")),
                    std::filesystem::directory_iterator()),
      2);
}

// An export stopped by a signal leaves the old site as it was and nothing
// beside it.
TEST(HtmlExport, StoppedExportsLeaveNothingBehind) {
  // With 3000 topics the export still has most of its pages to write when the hundredth is done,
  // so the signal catches it midway.
  SiteFixture site(testkit::manyTopics(3000, 20));
  // This folder is made by hand and not by the viewer, so the runs below pass --force.
  std::filesystem::create_directory(site.dir.file("site"));
  testkit::writeFile(site.dir.file("site/index.html"), "old");
  // The new folder, with the pages written so far.
  const auto pagesWritten = [&] {
    for (const auto& entry :
         std::filesystem::directory_iterator(site.dir.path()))
      if (entry.path().filename().string().starts_with("site.new-"))
        return std::distance(std::filesystem::directory_iterator(entry),
                             std::filesystem::directory_iterator());
    // Stands for "no such folder" and is below any count, so the wait for more than 100 goes on.
    // The type is spelled out because both returns of the lambda must have the one that
    // std::distance gives.
    return std::ptrdiff_t{-1};
  };
  for (const int signalNumber : {SIGINT, SIGTERM, SIGHUP}) {
    // The status is 128 plus the signal number, as shells report a process ended by a signal: 130
    // for SIGINT (2), 143 for SIGTERM (15).
    EXPECT_EQ(testkit::runAndSignalWhen(
                  htmltest::viewBinary(),
                  {"--html", "site", "--force", "help.HLP"}, site.dir.path(),
                  signalNumber, [&] { return pagesWritten() > 100; }),
              128 + signalNumber);
    EXPECT_EQ(pagesWritten(), -1) << signalNumber;
    EXPECT_EQ(site.files(), std::set<std::string>{"index.html"});
  }
}

// Exports into one place at once take turns to put their sites there: each
// succeeds and nothing is left beside the site.
TEST(HtmlExport, ConcurrentExportsEachSucceed) {
  SiteFixture site(testkit::manyTopics(200, 5));
  // One export on its own gives the list of files that the site must have again after the
  // concurrent ones.
  ASSERT_EQ(site.exportSite().exitCode, 0);
  const std::set<std::string> pages = site.files();
  std::vector<std::thread> runs;
  // Each thread writes an element of its own, so they need no lock. The vector must not be resized
  // while they hold references into it; -1 remains where no status was stored.
  std::vector<int> exitCodes(6, -1);
  // exitCode is itself a reference, so the capture refers to the element of the vector and stays
  // valid when the loop moves on.
  for (int& exitCode : exitCodes)
    runs.emplace_back([&] { exitCode = site.exportSite().exitCode; });
  // The statuses may be read only after the joins, and a thread destroyed while still joinable
  // would end the program.
  for (std::thread& run : runs) run.join();
  EXPECT_EQ(exitCodes, std::vector<int>(6, 0));
  std::set<std::string> beside;
  for (const auto& entry : std::filesystem::directory_iterator(site.dir.path()))
    beside.insert(entry.path().filename().string());
  EXPECT_EQ(beside,
            (std::set<std::string>{"help.H", "help.HLP", "help.txt", "site"}));
  EXPECT_EQ(site.files(), pages);
}

TEST(HtmlExport, OptionsOfTheExportOnly) {
  SiteFixture site(".topic A\nText.\n");
  // Covers export options without --html, --html with too few or too many files or beside --check,
  // and language values that are refused: one with characters that would end the attribute, and an
  // empty one. Only the first list names its type; the loop deduces the element type from it, and
  // the others convert.
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--title", "T", "help.HLP"},
        {"--force", "--print", "help.HLP"},
        {"--html"},
        {"--html", "site", "help.HLP", "help.H", "more.H"},
        {"--html", "site", "--check", "help.HLP"},
        {"--lang", "de", "--print", "help.HLP"},
        {"--html", "site", "--lang", "en\"><script>", "help.HLP"},
        {"--html", "site", "--lang", "", "help.HLP"}}) {
    const testkit::RunResult run = site.view(args);
    // Status 2 is for a wrong command line, apart from the 1 of an export that is refused or finds
    // a damaged file.
    EXPECT_EQ(run.exitCode, 2) << args[0];
    EXPECT_FALSE(testkit::fileExists(site.dir.file("site")));
  }
  ASSERT_EQ(site.exportSite({"--lang", "de-CH"}).exitCode, 0);
  // The doctype line is 16 characters long with its newline, so the tag with the language must
  // follow it directly.
  EXPECT_EQ(site.page("A.html").find("<html lang=\"de-CH\">"),
            std::string("<!DOCTYPE html>\n").size());
  // Options may stand in any order and after the file name, and --force is accepted even where the
  // site could be replaced without it.
  EXPECT_EQ(site.view({"--encoding", "cp437", "--html", "site", "help.HLP",
                       "--title", "T", "--force"})
                .exitCode,
            0);
}

TEST(HtmlExport, DamagedFileLeavesNoSite) {
  SiteFixture site(".topic A\nText.\n.topic B\nMore.\n");
  std::string help = testkit::readFile(site.dir.file("help.HLP"));
  // Cut inside the second topic record, header kept.
  testkit::writeFile(site.dir.file("help.HLP"), help.substr(0, 40));
  // runHtml checks the file first and returns 1 on errors before it calls writeHtmlSite. Here 40
  // bytes are left, so the index position 68 lies past the end.
  const testkit::RunResult run = site.exportSite();
  EXPECT_EQ(run.exitCode, 1);
  // The damage, as --check reports it.
  EXPECT_EQ(run.err,
            "help.HLP: offset 8: error: index position 68 lies "
            "outside the file\n");
  // --check prints the same line on standard output and adds its count, so the export's message
  // has to be the exact start of that report.
  EXPECT_EQ(site.view({"--check", "help.HLP"}).out,
            run.err + "help.HLP: 1 error, 0 warnings\n");
  std::set<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(site.dir.path()))
    left.insert(entry.path().filename().string());
  EXPECT_EQ(left, (std::set<std::string>{"help.H", "help.HLP", "help.txt"}));
}

}  // namespace
