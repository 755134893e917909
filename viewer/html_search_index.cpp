#include "viewer/html_search_index.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// The text is handed on in pieces of about this size.
constexpr std::size_t pieceSize = 1 << 18;

// Invalid UTF-8 cannot come from the decoder, but is written replaced
// rather than thrown on.
std::string dump(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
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
  const std::uint32_t page = pages_++;
  nlohmann::json kept = nlohmann::json::array();
  nlohmann::json fresh = nlohmann::json::array();
  nlohmann::json on = nlohmann::json::array();
  std::vector<std::pair<std::size_t, std::size_t>> around;
  for (const std::string& line : lines) {
    around.clear();
    forEachWord(line, word_, [&](const std::string& word, std::size_t at) {
      const auto [found, added] = numbers_.try_emplace(
          word, static_cast<std::uint32_t>(numbers_.size()));
      const std::uint32_t number = found->second;
      if (added) {
        fresh.push_back(word);
        lastPage_.push_back(0);
      }
      if (lastPage_[number] == page + 1) return;
      lastPage_[number] = page + 1;
      on.push_back(number);
      const std::size_t from = at - std::min(at, excerptBefore);
      const std::size_t to = std::min(line.size(), at + excerptAfter);
      if (!around.empty() && from <= around.back().second)
        around.back().second = to;
      else
        around.emplace_back(from, to);
    });
    for (auto [from, to] : around) kept.push_back(piece(line, from, to));
  }
  pending_ += "koruSearch.page(" + std::to_string(page) + ", " +
              dump(std::string(file)) + ", " + dump(std::string(title)) + ", " +
              dump(kept) + ", " + dump(fresh) + ", " + dump(on) + ");\n";
  flush(false);
}

void THtmlSearchIndex::flush(bool always) {
  if (pending_.empty() || (!always && pending_.size() < pieceSize)) return;
  write_(pending_);
  pending_.clear();
}

void THtmlSearchIndex::finish() {
  pending_ += "koruSearch.done();\n";
  flush(true);
}
