#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"
#include "helpfile/text_decoder.h"
#include "helpfile/topic_titles.h"

// What the site looks like and where it goes.
struct THtmlSiteRequest {
  std::string outDir;
  std::string title;        // empty: the help file's name without extension
  std::string lang = "en";  // the language of the text, for <html lang>
  bool force = false;       // replace a folder that is not a koru-view site
  std::vector<std::string> inputs;  // the files the site is made from
  // Past this many topics that no index entry reaches, those are listed on
  // one page instead of a page each.
  long maxUnreachedPages = 1000;
  // Not empty for a live preview: the pages then also run "live.js", which
  // reads "reload.js" every second and reloads the page once the stamp it
  // holds is another than this one.
  std::string liveStamp;
  // How many topic records no index entry reaches, when a check has
  // counted them; otherwise the export walks the records to count them.
  std::optional<long> unreachedTopics;
};

// Writes the help file as a static site: one page per topic record in file
// order, named after the topic's first name (lowest context number, then
// byte order) from the symbol file's names, or its ordinal ("topic-7.html")
// when it has no name, and headed by its title (a title taken from the first
// paragraph is not shown again below it); a page per further name that leads
// to the topic's page,
// "index.html" with the contents and the names in alphabetical order, the
// stylesheet and the search script. When more topics than maxUnreachedPages
// have no index entry, those have no page of their own but are listed, in
// file order, on one page ("unreached.html") at the end of the contents.
// The site appears in place of outDir only when complete (see
// THtmlSiteFolder). Throws THelpError for a damaged help file and
// THtmlExportError when the site cannot be written; returns the warnings to
// show.
std::vector<std::string> writeHtmlSite(THelpReader& reader,
                                       std::span<const TSymbol> names,
                                       const THelpTitles& titles,
                                       const TTextDecoder& decoder,
                                       const THtmlSiteRequest& request);
