#pragma once

#include <span>
#include <string>
#include <string_view>

// The pages of a help site around the topic text: each a complete HTML
// document in UTF-8 that needs no script and only the shared stylesheet.
// Every text argument is UTF-8 and is escaped here; file names are those of
// THtmlFileNames, safe as relative URLs.

// The shared stylesheet, "style.css": light and dark, screen, phone, print.
std::string_view htmlStylesheet();
// The script of the search box on the contents page, "search.js". It only
// filters the lists already on the page; without it they are all shown.
std::string_view htmlSearchScript();

// A page of the site and its neighbours in file order.
struct THtmlPageLink {
  std::string file;    // empty: there is none
  std::string title;   // UTF-8
  std::string detail;  // UTF-8, shown after the link in lists; may be empty
};

// The start of a topic's page up to the opening of its text: title, header
// with the site's title, the links to the contents and to the previous and
// next topics, which name them. `lang` is the language tag of <html>; the
// heading is the HTML of the title, or empty for the title escaped.
void appendTopicPageStart(std::string& out, std::string_view lang,
                          std::string_view siteTitle,
                          std::string_view topicTitle, std::string_view heading,
                          const THtmlPageLink& previous,
                          const THtmlPageLink& next);
// The end of a topic's page.
void appendTopicPageEnd(std::string& out);

// A page that leads at once to another one, for a further name of a topic.
std::string redirectPage(std::string_view lang, std::string_view name,
                         std::string_view target);

// The contents page, "index.html": the topics in file order and their names
// in alphabetical order (both lists as given), and the search box.
std::string contentsPage(std::string_view lang, std::string_view siteTitle,
                         std::span<const THtmlPageLink> topics,
                         std::span<const THtmlPageLink> names);
