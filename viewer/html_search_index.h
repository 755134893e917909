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
//   koruSearch.pages([["Guide.html", "The koru guide"], ...]);
//   koruSearch.words({"koru": [0, 7], ...});      a batch of the words
//   koruSearch.done();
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
  // Calls found(word) for each of them; the view lasts until the next call.
  template <class Found>
  static void forEachWord(std::string_view line, std::string& word,
                          Found found);

 private:
  void flush(bool always);

  std::function<void(std::string_view)> write_;
  std::string pending_;
  std::vector<std::pair<std::string, std::string>> pages_;
  // For each word, its pages: each the distance from the one before,
  // seven bits a byte, the high bit set on all but a number's last byte.
  struct TPostings {
    std::string deltas;
    std::uint32_t last = 0;
  };
  std::unordered_map<std::string, TPostings> postings_;
  std::string word_;  // the word being looked up, kept for its room
};

template <class Found>
void THtmlSearchIndex::forEachWord(std::string_view line, std::string& word,
                                   Found found) {
  const auto isWordByte = [](unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
           (c >= '0' && c <= '9') || c >= 0x80;
  };
  for (std::size_t at = 0; at < line.size();) {
    if (!isWordByte(static_cast<unsigned char>(line[at]))) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && isWordByte(static_cast<unsigned char>(line[at])))
      ++at;
    word.assign(line.substr(start, at - start));
    for (char& c : word) {
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    found(word);
  }
}
