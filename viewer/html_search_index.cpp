#include "viewer/html_search_index.h"

#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// The text is handed on in pieces of about this size.
constexpr std::size_t pieceSize = 1 << 20;

bool isWordByte(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c >= 0x80;
}

}  // namespace

THtmlSearchIndex::THtmlSearchIndex(std::function<void(std::string_view)> write)
    : write_(std::move(write)) {}

std::vector<std::string> THtmlSearchIndex::words(std::string_view line) {
  std::vector<std::string> found;
  for (std::size_t at = 0; at < line.size();) {
    if (!isWordByte(static_cast<unsigned char>(line[at]))) {
      ++at;
      continue;
    }
    std::string word;
    for (; at < line.size() && isWordByte(static_cast<unsigned char>(line[at]));
         ++at) {
      const char c = line[at];
      word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    found.push_back(std::move(word));
  }
  return found;
}

void THtmlSearchIndex::addPage(std::string_view file, std::string_view title,
                               const std::vector<std::string>& lines) {
  const auto page = static_cast<std::uint32_t>(pages_.size());
  pages_.emplace_back(file, title);
  for (const std::string& line : lines) {
    for (std::string& word : words(line)) {
      std::vector<std::uint32_t>& pages = postings_[std::move(word)];
      if (pages.empty() || pages.back() != page) pages.push_back(page);
    }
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
  nlohmann::json index;
  index["pages"] = nlohmann::json::array();
  for (const auto& [file, title] : pages_)
    index["pages"].push_back(nlohmann::json::array({file, title}));
  // In the order of the words, so that the file is the same every time.
  std::map<std::string, std::vector<std::uint32_t>> sorted(
      std::make_move_iterator(postings_.begin()),
      std::make_move_iterator(postings_.end()));
  index["words"] = nlohmann::json::object();
  for (const auto& [word, pages] : sorted) index["words"][word] = pages;
  postings_.clear();
  pending_ +=
      "koruSearch.index(" +
      index.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) +
      ");\n";
  flush(true);
}
