#include "viewer/html_search_index.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// The text is handed on in pieces of about this size.
constexpr std::size_t pieceSize = 1 << 20;
// Words and pages of one call, each held as a JSON value while it is made.
constexpr std::size_t entriesPerCall = 1 << 15;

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
  forEachWord(line, word,
              [&](const std::string& each) { found.push_back(each); });
  return found;
}

void THtmlSearchIndex::addPage(std::string_view file, std::string_view title,
                               const std::vector<std::string>& lines) {
  const auto page = static_cast<std::uint32_t>(pages_.size());
  pages_.emplace_back(file, title);
  for (const std::string& line : lines) {
    forEachWord(line, word_, [&](const std::string& word) {
      auto found = postings_.find(word);
      if (found == postings_.end()) {
        found = postings_.emplace(word, TPostings{}).first;
      } else if (found->second.last == page && !found->second.deltas.empty()) {
        return;
      }
      appendDelta(found->second.deltas, page - found->second.last);
      found->second.last = page;
    });
  }
  pending_ += "koruSearch.text(" + std::to_string(page) + ", " +
              nlohmann::json(lines).dump(
                  -1, ' ', false, nlohmann::json::error_handler_t::replace) +
              ");\n";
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
