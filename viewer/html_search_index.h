#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Words, each once, numbered in the order they were first added.
class THtmlWordTable {
 public:
  // The word's number, and whether it was added now.
  std::pair<std::uint32_t, bool> insert(std::string_view word);
  std::size_t size() const { return ends_.size(); }
  std::string_view operator[](std::uint32_t number) const;
  // The words one after another, and where each ends.
  const std::string& bytes() const { return bytes_; }
  const std::vector<std::uint32_t>& ends() const { return ends_; }
  // Forgets the words, keeping the room they took.
  void clear();

 private:
  void grow();
  std::size_t slotOf(std::string_view word, std::uint32_t hash) const;

  std::string bytes_;                // the words one after another
  std::vector<std::uint32_t> ends_;  // where each ends in bytes_
  // Open addressing: a word's hash in the high half and its number plus
  // one in the low half, or 0 for a free slot.
  std::vector<std::uint64_t> slots_;
  std::vector<std::uint32_t> slotOfWord_;  // which slot holds each word
};

// What the search index takes of one page that no other page changes: its
// words in the order they first come on it, and its file, title and kept
// text as the JSON of the page's call.
struct THtmlSearchPage {
  std::string words;                // one after another
  std::vector<std::uint32_t> ends;  // where each ends
  std::string json;
};

// The word index of a help site's full-text search, written as the
// JavaScript file "search-index.js", which the site's script loads with a
// <script> element when the search is first used (a browser does not let
// a page read a data file from disk, but runs a script from there). The
// file is a call for each page, then one to say it is complete:
//   koruSearch.page(7, "Guide.html", "The koru guide", ["…text…"],
//                   ["koru", "guide"], [0, 12, 40, 41]);
//   koruSearch.done();
// Words are numbered in the order they first come: a page's call names
// the words first seen on it, which take the next numbers, and lists the
// numbers of every word on it. Of the text only what is around the first
// place of each word on the page goes out, which is all the excerpt of a
// result shows. Each call goes out as its page is written; what is held is
// each word once, with its number.
class THtmlSearchIndex {
 public:
  // `write` takes each piece of the file in order.
  explicit THtmlSearchIndex(std::function<void(std::string_view)> write);

  // The text of the next page, its lines in UTF-8.
  void addPage(std::string_view file, std::string_view title,
               const std::vector<std::string>& lines);
  // What addPage takes of a page before it numbers its words; pages may be
  // prepared on several threads at once, and are then added in order.
  // The table is for the words seen on the page, kept for its room.
  static THtmlSearchPage preparePage(std::string_view file,
                                     std::string_view title,
                                     std::span<const std::string> lines,
                                     THtmlWordTable& seen);
  void addPage(const THtmlSearchPage& page);
  // Ends the file; nothing may be added after it.
  void finish();

  // The words of a line as the index keeps them: runs of letters, digits
  // and characters beyond ASCII, ASCII letters in lower case.
  //   "See the Guide, twice." => see the guide twice
  static std::vector<std::string> words(std::string_view line);
  // Calls found(word, start) for each of them, start being where it begins
  // in the line; the word lasts until the next call.
  template <class Found>
  static void forEachWord(std::string_view line, std::string& word,
                          Found found);

 private:
  void flush(bool always);

  std::function<void(std::string_view)> write_;
  std::string pending_;
  std::uint32_t pages_ = 0;
  THtmlWordTable numbers_;
};

template <class Found>
void THtmlSearchIndex::forEachWord(std::string_view line, std::string& word,
                                   Found found) {
  // Each byte as a word holds it, or 0 for a byte between words.
  static constexpr std::array<char, 256> folded = [] {
    std::array<char, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c) {
      const bool letter =
          (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0x80;
      if (letter) table[c] = static_cast<char>(c);
      if (c >= 'A' && c <= 'Z') table[c] = static_cast<char>(c - 'A' + 'a');
    }
    return table;
  }();
  const auto fold = [](char c) {
    return folded[static_cast<unsigned char>(c)];
  };
  for (std::size_t at = 0; at < line.size();) {
    if (fold(line[at]) == 0) {
      ++at;
      continue;
    }
    const std::size_t start = at;
    while (at < line.size() && fold(line[at]) != 0) ++at;
    word.resize(at - start);
    for (std::size_t i = 0; i < word.size(); ++i)
      word[i] = fold(line[start + i]);
    found(word, start);
  }
}
