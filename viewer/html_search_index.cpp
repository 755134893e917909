#include "viewer/html_search_index.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// The text is handed on in pieces of about this size.
constexpr std::size_t pieceSize = 1 << 18;
// Words and pages of one call, each held as a JSON value while it is made.
constexpr std::size_t entriesPerCall = 1 << 13;

// Invalid UTF-8 cannot come from the decoder, but is written replaced
// rather than thrown on.
std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// The pages a word's deltas give.
std::vector<std::uint32_t> pagesOf(std::string_view deltas) {
  std::vector<std::uint32_t> pages;
  std::uint32_t page = 0;
  std::uint32_t value = 0;
  int shift = 0;
  for (const char byte : deltas) {
    value |= static_cast<std::uint32_t>(byte & 0x7F) << shift;
    shift += 7;
    if ((byte & 0x80) != 0) continue;
    page += value;
    pages.push_back(page);
    value = 0;
    shift = 0;
  }
  return pages;
}

// An excerpt shows this many bytes of the line before the word and after
// its start, at most.
constexpr std::size_t excerptBefore = 60;
constexpr std::size_t excerptAfter = 100;

// The bytes from..to of a line, widened to whole UTF-8 characters, with an
// ellipsis where the line goes on.
std::string piece(std::string_view line, std::size_t from, std::size_t to) {
  const auto inside = [&](std::size_t at) {
    return at < line.size() &&
           (static_cast<unsigned char>(line[at]) & 0xC0) == 0x80;
  };
  while (from > 0 && inside(from)) --from;
  while (inside(to)) ++to;
  constexpr std::string_view ellipsis = "\u2026";
  std::string out;
  if (from > 0) out += ellipsis;
  out += line.substr(from, to - from);
  if (to < line.size()) out += ellipsis;
  return out;
}

void appendDelta(std::string& deltas, std::uint32_t delta) {
  for (; delta >= 0x80; delta >>= 7)
    deltas += static_cast<char>(0x80 | (delta & 0x7F));
  deltas += static_cast<char>(delta);
}

}  // namespace

THtmlSearchIndex::THtmlSearchIndex(std::function<void(std::string_view)> write)
    : write_(std::move(write)) {}

std::vector<std::string> THtmlSearchIndex::words(std::string_view line) {
  std::vector<std::string> found;
  std::string word;
  forEachWord(line, word, [&](const std::string& each, std::size_t) {
    found.push_back(each);
  });
  return found;
}

void THtmlSearchIndex::addPage(std::string_view file, std::string_view title,
                               const std::vector<std::string>& lines) {
  const auto page = static_cast<std::uint32_t>(pages_.size());
  pages_.emplace_back(file, title);
  // Of the text only what is around the first place of each word on the
  // page is kept: all that the excerpt of a result shows.
  nlohmann::json kept = nlohmann::json::array();
  std::vector<std::pair<std::size_t, std::size_t>> around;
  for (const std::string& line : lines) {
    around.clear();
    forEachWord(line, word_, [&](const std::string& word, std::size_t at) {
      auto found = postings_.find(word);
      if (found == postings_.end()) {
        found = postings_.emplace(word, TPostings{}).first;
      } else if (found->second.last == page && !found->second.deltas.empty()) {
        return;
      }
      appendDelta(found->second.deltas, page - found->second.last);
      found->second.last = page;
      const std::size_t from = at - std::min(at, excerptBefore);
      const std::size_t to = std::min(line.size(), at + excerptAfter);
      if (!around.empty() && from <= around.back().second)
        around.back().second = to;
      else
        around.emplace_back(from, to);
    });
    for (auto [from, to] : around) kept.push_back(piece(line, from, to));
  }
  pending_ +=
      "koruSearch.text(" + std::to_string(page) + ", " + dump(kept) + ");\n";
  flush(false);
}

void THtmlSearchIndex::flush(bool always) {
  if (pending_.empty() || (!always && pending_.size() < pieceSize)) return;
  write_(pending_);
  pending_.clear();
}

void THtmlSearchIndex::finish() {
  nlohmann::json pages = nlohmann::json::array();
  for (const auto& [file, title] : pages_)
    pages.push_back(nlohmann::json::array({file, title}));
  pending_ += "koruSearch.pages(" + dump(pages) + ");\n";
  pages_.clear();
  // In the order of the words, so that the file is the same every time, a
  // batch of them to a call, so that the index is never held twice.
  std::vector<std::string> words;
  words.reserve(postings_.size());
  for (const auto& entry : postings_) words.push_back(entry.first);
  std::sort(words.begin(), words.end());
  for (std::size_t at = 0; at < words.size();) {
    nlohmann::json batch = nlohmann::json::object();
    std::size_t entries = 0;
    for (; at < words.size() && entries < entriesPerCall; ++at) {
      const auto found = postings_.find(words[at]);
      std::vector<std::uint32_t> on = pagesOf(found->second.deltas);
      entries += on.size() + 1;
      batch[words[at]] = std::move(on);
      postings_.erase(found);
    }
    pending_ += "koruSearch.words(" + dump(batch) + ");\n";
    flush(false);
  }
  pending_ += "koruSearch.done();\n";
  flush(true);
}
