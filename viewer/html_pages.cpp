/*
 * Builds the help site's pages as strings of HTML, and holds the stylesheet and the search script
 * as literals. A topic page comes in two halves: the caller appends the text of the topic between
 * the start, which leaves main, body and html open, and the end, which closes them. The redirect
 * and contents pages are returned whole. All of them begin with the same head, and topic pages
 * take their links, contents pages their lists, from shared helpers that escape titles and file
 * names. The ids and classes written here are what the stylesheet and the script select by, so
 * they must change together.
 */
#include "viewer/html_pages.h"

#include "viewer/html_text.h"

namespace {

// The colours are custom properties, so the dark and print blocks need only redefine them. The
// print block stands last because a dark screen setting may hold while printing, and of equal
// rules the later one wins. The class none comes from appendLink, site from the topic header,
// names and title from appendList, and line from the search script. The raw string ends at the
// first closing parenthesis that a double quote follows, so the text must not hold that pair.
constexpr std::string_view stylesheet =
    R"(/* Help pages: readable on any screen, light or dark, and in print. */
:root { color-scheme: light dark; --text: #1b1b1b; --back: #fdfdfd;
  --link: #0b57d0; --broken: #b3261e; --rule: #c8c8c8; --muted: #5f6368; }
@media (prefers-color-scheme: dark) {
  :root { --text: #e3e3e3; --back: #161616; --link: #8ab4f8;
    --broken: #f2b8b5; --rule: #444; --muted: #a8a8a8; }
}
html { -webkit-text-size-adjust: 100%; text-size-adjust: 100%; }
body { margin: 0 auto; max-width: 48rem; padding: 0 1rem 2rem;
  font: 1rem/1.5 system-ui, -apple-system, "Segoe UI", sans-serif;
  color: var(--text); background: var(--back); }
a { color: var(--link); }
header { border-bottom: 1px solid var(--rule); margin-bottom: 1rem; }
nav { display: flex; flex-wrap: wrap; gap: 0.25rem 1.25rem;
  padding: 0.75rem 0 0.25rem; }
nav .none { color: var(--muted); }
.site { margin: 0; color: var(--muted); font-size: 0.875rem; }
h1 { font-size: 1.5rem; margin: 0.25rem 0 0.75rem; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; margin: 1.5rem 0 0.5rem; }
/* Wrapped paragraphs reflow to the window and keep their blanks; fixed
   ones keep their lines and scroll sideways when the window is narrow. */
.w { white-space: pre-wrap; margin: 0; overflow-x: auto; }
.nw { white-space: nowrap; }
pre { margin: 0; overflow-x: auto;
  font: 0.9375rem/1.5 ui-monospace, "Cascadia Mono", Menlo, Consolas, monospace; }
.broken { color: var(--broken); text-decoration: underline dotted;
  cursor: help; }
ol, ul { padding-left: 1.5rem; }
li { margin: 0.125rem 0; overflow-wrap: anywhere; }
.names { columns: 14rem; }
.names .title { color: var(--muted); }
#found .line { display: block; color: var(--muted); }
#found mark { color: inherit; }
#search input, #fulltext input { font: inherit; width: 100%; max-width: 24rem;
  padding: 0.25rem 0.5rem; box-sizing: border-box; }
@media (max-width: 32rem) {
  body { padding: 0 0.75rem 1.5rem; }
  pre { font-size: 0.8125rem; }
}
@media print {
  :root { --text: #000; --back: #fff; --link: #000; --broken: #000; }
  nav, #search, #fulltext, #found { display: none; }
  body { max-width: none; padding: 0; font-size: 11pt; }
  /* Paper cannot scroll: long fixed lines wrap instead of being cut. */
  pre, .w { white-space: pre-wrap; overflow: visible; }
  .nw { white-space: pre-wrap; }
  pre, .w { break-inside: avoid-page; }
  a { text-decoration: none; }
}
)";

// The arguments of koruSearch.page stand in the order in which THtmlSearchIndex::addPage writes
// them. New words are pushed before the page's numbers are used, since those numbers may refer to
// them. Text typed while the index loads is answered when done calls run again. A word asked for
// matches by its beginning, so "gui" finds "guide", and several words leave only the pages that
// hold each of them. wordsOf has to split a query at the same ASCII characters as forEachWord
// splits the text, or words in the index would be missed.
constexpr std::string_view searchScript =
    R"(// The contents page's two boxes: one filters the lists already on the
// page as a name is typed; the other searches the text of every topic in
// the word index, search-index.js, which a script element loads when it is
// first used, since a page opened from disk may not read a data file.
(function () {
  var box = document.getElementById("search");
  var input = box && box.querySelector("input");
  if (!input) return;
  box.hidden = false;
  var items = document.querySelectorAll("main li");
  input.addEventListener("input", function () {
    var wanted = input.value.trim().toLowerCase();
    for (var i = 0; i < items.length; i++) {
      var text = items[i].textContent.toLowerCase();
      items[i].hidden = wanted !== "" && text.indexOf(wanted) < 0;
    }
  });

  var full = document.getElementById("fulltext");
  var query = full && full.querySelector("input");
  var found = document.getElementById("found");
  if (!query || !found) return;
  full.hidden = false;
  var lines = [], index = null, words = [], loading = false;
  var pages = [], onPages = [];
  window.koruSearch = {
    page: function (page, file, title, text, fresh, on) {
      pages[page] = [file, title];
      lines[page] = text;
      fresh.forEach(function (word) { words.push(word); onPages.push([]); });
      on.forEach(function (number) { onPages[number].push(page); });
    },
    done: function () {
      var known = {};
      words.forEach(function (word, number) { known[word] = onPages[number]; });
      index = {pages: pages, words: known};
      run();
    }
  };
  function wordsOf(text) {
    return text.toLowerCase().split(/[^a-z0-9\u0080-\uffff]+/).filter(Boolean);
  }
  // The pages that hold a word beginning with each word asked for.
  function pagesFor(asked) {
    var pages = null;
    asked.forEach(function (word) {
      var here = {};
      words.forEach(function (known) {
        if (known.lastIndexOf(word, 0) === 0)
          index.words[known].forEach(function (p) { here[p] = true; });
      });
      if (pages === null) { pages = here; return; }
      Object.keys(pages).forEach(function (p) { if (!here[p]) delete pages[p]; });
    });
    return Object.keys(pages || {}).map(Number).sort(function (a, b) {
      return a - b;
    });
  }
  // The line of the page that holds the first word, cut around it, with
  // the words asked for marked.
  function excerpt(page, asked) {
    var text = lines[page] || [];
    for (var i = 0; i < text.length; i++) {
      var at = text[i].toLowerCase().indexOf(asked[0]);
      if (at < 0) continue;
      var from = Math.max(0, at - 60);
      return (from > 0 ? "\u2026" : "") + text[i].substr(from, 160);
    }
    return "";
  }
  function marked(line, asked) {
    var out = document.createElement("span");
    out.className = "line";
    var lower = line.toLowerCase(), at = 0;
    while (at < line.length) {
      var next = -1, word = "";
      asked.forEach(function (w) {
        var i = lower.indexOf(w, at);
        if (i >= 0 && (next < 0 || i < next)) { next = i; word = w; }
      });
      if (next < 0) break;
      out.appendChild(document.createTextNode(line.substring(at, next)));
      var mark = document.createElement("mark");
      mark.textContent = line.substr(next, word.length);
      out.appendChild(mark);
      at = next + word.length;
    }
    out.appendChild(document.createTextNode(line.substring(at)));
    return out;
  }
  function run() {
    var asked = wordsOf(query.value);
    var list = found.querySelector("ol");
    var said = found.querySelector("p");
    list.textContent = "";
    found.hidden = asked.length === 0;
    if (asked.length === 0) return;
    if (!index) { said.textContent = "Loading the index\u2026"; return; }
    var pages = pagesFor(asked);
    said.textContent = pages.length === 0 ? "No topic holds these words." :
        pages.length + (pages.length === 1 ? " topic" : " topics");
    pages.slice(0, 100).forEach(function (p) {
      var item = document.createElement("li");
      var link = document.createElement("a");
      link.href = index.pages[p][0] + "#:~:text=" + encodeURIComponent(asked[0]);
      link.textContent = index.pages[p][1];
      item.appendChild(link);
      item.appendChild(document.createTextNode(" "));
      item.appendChild(marked(excerpt(p, asked), asked));
      list.appendChild(item);
    });
  }
  query.addEventListener("input", function () {
    if (!index && !loading) {
      loading = true;
      var script = document.createElement("script");
      script.src = "search-index.js";
      document.head.appendChild(script);
    }
    run();
  });
})();
)";

// The head that the topic, redirect and contents pages share. Language and title are escaped here,
// but extra is written as it is, so its caller must pass finished HTML with its values already
// escaped.
void appendHead(std::string& out, std::string_view lang, std::string_view title,
                std::string_view extra = {}) {
  out += "<!DOCTYPE html>\n<html lang=\"";
  appendEscaped(out, lang);
  // The encoding is declared ahead of the title, as browsers look for it only near the start of
  // the document and the title may hold characters beyond ASCII.
  out += "\">\n<head>\n<meta charset=\"utf-8\">\n";
  out +=
      "<meta name=\"viewport\" content=\"width=device-width, "
      "initial-scale=1\">\n";
  out += extra;
  out += "<title>";
  appendEscaped(out, title);
  out += "</title>\n<link rel=\"stylesheet\" href=\"style.css\">\n</head>\n";
}

// The link to the contents, titled by the site's title, or to a neighbour,
// which the label names.
void appendLink(std::string& out, const THtmlPageLink& link,
                std::string_view rel, std::string_view label,
                bool named = true) {
  // The first topic has no previous page and the last no next one. Their label is still shown, as
  // muted text instead of a link, so the bar keeps its three entries on every topic page.
  if (link.file.empty()) {
    out += "<span class=\"none\">";
    out += label;
    out += "</span>\n";
    return;
  }
  out += "<a rel=\"";
  out += rel;
  out += "\" href=\"";
  appendEscaped(out, link.file);
  // An unnamed link shows only its label and puts the title in the tooltip. A named one shows
  // both, for example "Next: Printing" for a page titled Printing.
  if (!named) {
    out += "\" title=\"";
    appendEscaped(out, link.title);
  }
  out += "\">";
  // The label and the rel value are not escaped, so they must stay plain literals such as those
  // passed by appendTopicPageStart.
  out += label;
  if (named) {
    out += ": ";
    appendEscaped(out, link.title);
  }
  out += "</a>\n";
}

// The tag is written into both the opening and the closing element, so it must be a bare name such
// as ol or ul. Despite its name, id becomes the class of the list. Neither is escaped. An empty
// span gives a list without items.
void appendList(std::string& out, std::string_view tag, std::string_view id,
                std::span<const THtmlPageLink> pages) {
  out += "<";
  out += tag;
  out += " class=\"";
  out += id;
  out += "\">\n";
  for (const THtmlPageLink& page : pages) {
    out += "<li><a href=\"";
    appendEscaped(out, page.file);
    out += "\">";
    appendEscaped(out, page.title);
    out += "</a>";
    // The detail lies inside the list item, so the filter box, which compares the whole text of an
    // item, finds a name by its topic's title too. It is empty where it would only repeat the
    // link's text.
    if (!page.detail.empty()) {
      out += " <span class=\"title\">";
      appendEscaped(out, page.detail);
      out += "</span>";
    }
    out += "</li>\n";
  }
  out += "</";
  out += tag;
  out += ">\n";
}

}  // namespace

// The view refers to a string literal and stays valid for the whole run.
std::string_view htmlStylesheet() {
  return stylesheet;
}

std::string_view htmlSearchScript() {
  return searchScript;
}

// Writes up to the opening of main. The same out must then receive the topic's text and
// appendTopicPageEnd, in that order, for the document to be complete.
void appendTopicPageStart(std::string& out, std::string_view lang,
                          std::string_view siteTitle,
                          std::string_view topicTitle, std::string_view heading,
                          const THtmlPageLink& previous,
                          const THtmlPageLink& next) {
  // The browser's title puts the topic before the site, as in "Printing - Koru Guide", so that
  // tabs cut short still tell topics apart. It is joined unescaped, because appendHead escapes it.
  std::string title(topicTitle);
  title += " - ";
  title += siteTitle;
  appendHead(out, lang, title);
  out += "<body>\n<header>\n<nav>\n";
  // The site's title goes into the tooltip only, as it is also shown in the line below the
  // navigation.
  appendLink(out, {"index.html", std::string(siteTitle), ""}, "contents",
             "Contents", false);
  appendLink(out, previous, "prev", "Previous");
  appendLink(out, next, "next", "Next");
  out += "</nav>\n<p class=\"site\">";
  appendEscaped(out, siteTitle);
  out += "</p>\n<h1>";
  // A heading that is given is already HTML, possibly with links in it, and escaping it again
  // would show its tags as text. The plain title is used, and escaped, only when there is none.
  if (heading.empty())
    appendEscaped(out, topicTitle);
  else
    out += heading;
  out += "</h1>\n</header>\n<main>\n";
}

void appendTopicPageEnd(std::string& out) {
  // The site writer finds the closing body tag by this exact spelling to put the live preview's
  // script before it. Spelled otherwise, the page would be left without the script and no error
  // raised.
  out += "</main>\n</body>\n</html>\n";
}

std::string redirectPage(std::string_view lang, std::string_view name,
                         std::string_view target) {
  // The target is escaped here because appendHead does not escape its extra part. The delay of 0
  // makes the browser move on at once.
  std::string refresh = "<meta http-equiv=\"refresh\" content=\"0; url=";
  appendEscaped(refresh, target);
  refresh += "\">\n";
  std::string out;
  appendHead(out, lang, name, refresh);
  // The link is for browsers that do not follow the refresh.
  out += "<body>\n<p><a href=\"";
  appendEscaped(out, target);
  out += "\">";
  appendEscaped(out, name);
  out += "</a></p>\n</body>\n</html>\n";
  return out;
}

std::string contentsPage(std::string_view lang, std::string_view siteTitle,
                         std::span<const THtmlPageLink> topics,
                         std::span<const THtmlPageLink> names) {
  std::string out;
  appendHead(out, lang, siteTitle);
  out += "<body>\n<header>\n<h1>";
  appendEscaped(out, siteTitle);
  out += "</h1>\n</header>\n";
  // Both boxes and the results start hidden and the script reveals them, so a reader without
  // scripts sees no box that does nothing. The script looks them up by these ids, and needs the
  // empty paragraph for its message and the empty list for its results.
  out +=
      "<p id=\"search\" hidden><input type=\"search\" "
      "placeholder=\"Find a topic\" aria-label=\"Find a topic\"></p>\n"
      "<p id=\"fulltext\" hidden><input type=\"search\" "
      "placeholder=\"Search the text\" aria-label=\"Search the text\"></p>\n"
      "<section id=\"found\" hidden>\n<h2>Found</h2>\n<p></p>\n<ol></ol>\n"
      "</section>\n";
  // Both lists must lie inside main, since the filter box hides and shows the list items found
  // there. The results stand outside it.
  out += "<main>\n<h2>Contents</h2>\n";
  appendList(out, "ol", "contents", topics);
  out += "<h2>Names</h2>\n";
  appendList(out, "ul", "names", names);
  // The script runs as soon as it is read and looks for its boxes at once, so it has to come after
  // them and after the lists. Placed earlier, it would find no box and stop.
  out += "</main>\n<script src=\"search.js\"></script>\n</body>\n</html>\n";
  return out;
}
