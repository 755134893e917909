#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// The word index of a help site's full-text search, written as the
// JavaScript file "search-index.js", which the site's script loads with a
// <script> element when the search is first used (a browser does not let
// a page read a data file from disk, but runs a script from there). The
// file is a list of calls:
//   koruSearch.text(7, ["line", "line", ...]);   the text of page 7
//   koruSearch.index({"pages": [["Guide.html", "The koru guide"], ...],
//                     "words": {"koru": [0, 7], ...}});
// The text goes out page by page as the site is written; what is held is
// the words, each with the pages it is on.
class THtmlSearchIndex {
 public:
  // `write` takes each piece of the file in order.
  explicit THtmlSearchIndex(std::function<void(std::string_view)> write);

  // The text of the next page, its lines in UTF-8.
  void addPage(std::string_view file, std::string_view title,
               const std::vector<std::string>& lines);
  // Writes the index of the words; nothing may be added after it.
  void finish();

  // The words of a line as the index keeps them: runs of letters, digits
  // and characters beyond ASCII, ASCII letters in lower case.
  //   "See the Guide, twice." => see the guide twice
  static std::vector<std::string> words(std::string_view line);

 private:
  void flush(bool always);

  std::function<void(std::string_view)> write_;
  std::string pending_;
  std::vector<std::pair<std::string, std::string>> pages_;
  std::unordered_map<std::string, std::vector<std::uint32_t>> postings_;
};
