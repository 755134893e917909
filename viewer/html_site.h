#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"
#include "viewer/text_decoder.h"

// What the site looks like and where it goes.
struct THtmlSiteRequest {
  std::string outDir;
  std::string title;   // empty: the help file's name without extension
  bool force = false;  // replace a folder that is not a koru-view site
  std::vector<std::string> inputs;  // the files the site is made from
};

// Writes the help file as a static site: one page per topic record in file
// order, named after the topic's first name (lowest context number, then
// byte order) from the symbol file's names, or its ordinal ("topic-7.html")
// when it has no name, a page per further name that leads to the topic's page,
// "index.html" with the contents and the names in alphabetical order, the
// stylesheet and the search script. The site appears in place of outDir only
// when complete (see THtmlSiteFolder). Throws THelpError for a damaged help
// file and THtmlExportError when the site cannot be written; returns a warning
// to show, or an empty string.
std::string writeHtmlSite(THelpReader& reader, std::span<const TSymbol> names,
                          const TTextDecoder& decoder,
                          const THtmlSiteRequest& request);
