/*
 * Turns the text of the pages into the JavaScript calls that fill the search on the contents page.
 * Preparing a page depends on nothing but its arguments: it gathers the page's distinct words and
 * the text around them. Adding it then gives each word its number for the whole site, so the order
 * of adding decides both page and word numbers. Finished calls collect in a buffer that goes to
 * the writer in large pieces, and finish must come last to send the rest. The word table serves
 * both steps, once per page and once for the site.
 */
#include "viewer/html_search_index.h"

#include <algorithm>
#include <cstring>
#include <nlohmann/json.hpp>
#include <utility>

namespace {

// The text is handed on in pieces of about this size.
constexpr std::size_t pieceSize = 1 << 18;

// Invalid UTF-8 cannot come from the decoder, but is written replaced
// rather than thrown on.
std::string dump(const nlohmann::json& value) {
  // The -1 keeps the value on one line, and false leaves characters beyond ASCII as UTF-8 instead
  // of longer escapes.
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// An excerpt shows this many bytes of the line before the word and after
// its start, at most.
constexpr std::size_t excerptBefore = 60;
// The two make up the 160 characters that the script's excerpt cuts, starting 60 before the word,
// so they should change together with it.
constexpr std::size_t excerptAfter = 100;

// The bytes from..to of a line, widened to whole UTF-8 characters, with an
// ellipsis where the line goes on.
std::string piece(std::string_view line, std::size_t from, std::size_t to) {
  // Tells whether a cut at this place would split a character. With a two-byte character at 4 and
  // 5, a cut at 5 moves back to 4 as a start and on to 6 as an end. The end of the line is never
  // inside.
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

namespace {

// Words are short: eight bytes at a time, mixed by one multiplication.
std::uint32_t hashOf(std::string_view word) {
  const auto mix = [](std::uint64_t hash, std::uint64_t chunk) {
    hash = (hash ^ chunk) * 0x9E3779B97F4A7C15U;
    return hash ^ (hash >> 29);
  };
  // Starting from the length keeps apart words whose last bytes pack into the same number, such as
  // one with a leading zero byte.
  std::uint64_t hash = word.size();
  std::size_t at = 0;
  for (; at + 8 <= word.size(); at += 8) {
    std::uint64_t chunk = 0;
    // Copied because the word may begin at any address. The result depends on the machine's byte
    // order, but hashes stay in memory and never reach the file.
    std::memcpy(&chunk, word.data() + at, 8);
    hash = mix(hash, chunk);
  }
  if (at < word.size()) {
    std::uint64_t chunk = 0;
    for (; at < word.size(); ++at)
      chunk = (chunk << 8) | static_cast<unsigned char>(word[at]);
    hash = mix(hash, chunk);
  }
  return static_cast<std::uint32_t>(hash >> 32);
}

constexpr std::uint64_t numberMask = 0xFFFFFFFFU;

}  // namespace

std::pair<std::uint32_t, bool> THtmlWordTable::insert(std::string_view word) {
  const std::uint32_t hash = hashOf(word);
  // Growing comes before the search, as it moves the slots. It keeps at least half of them free,
  // so slotOf always meets a free one: 64 slots hold 32 words, and the next insert doubles them.
  if (2 * (ends_.size() + 1) > slots_.size()) grow();
  const std::size_t slot = slotOf(word, hash);
  if (slots_[slot] != 0)
    return {static_cast<std::uint32_t>(slots_[slot] & numberMask) - 1, false};
  const auto number = static_cast<std::uint32_t>(ends_.size());
  bytes_ += word;
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
  // The number is stored plus one, so that word 0 with a hash of 0 does not look like a free slot.
  slots_[slot] = (std::uint64_t{hash} << 32) | (number + 1);
  slotOfWord_.push_back(static_cast<std::uint32_t>(slot));
  return {number, true};
}

// The number must be one that insert returned since the last clear. The view lasts only until the
// next insert or clear, which may move or drop the bytes.
std::string_view THtmlWordTable::operator[](std::uint32_t number) const {
  const std::uint32_t begin = number == 0 ? 0 : ends_[number - 1];
  return std::string_view(bytes_).substr(begin, ends_[number] - begin);
}

// The slot that holds the word, or the free one where it would go.
std::size_t THtmlWordTable::slotOf(std::string_view word,
                                   std::uint32_t hash) const {
  // The size is a power of two, so the mask wraps the probe around to slot 0.
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t slot = hash & mask;; slot = (slot + 1) & mask) {
    const std::uint64_t held = slots_[slot];
    if (held == 0) return slot;
    if ((held >> 32) != hash) continue;
    const auto number = static_cast<std::uint32_t>(held & numberMask) - 1;
    const std::uint32_t begin = number == 0 ? 0 : ends_[number - 1];
    if (ends_[number] - begin == word.size() &&
        (word.empty() ||
         std::memcmp(bytes_.data() + begin, word.data(), word.size()) == 0))
      return slot;
  }
}

void THtmlWordTable::clear() {
  bytes_.clear();
  ends_.clear();
  // Only the slots in use are zeroed, so clearing after a small page stays cheap even when an
  // earlier one made the table large.
  for (const std::uint32_t slot : slotOfWord_) slots_[slot] = 0;
  slotOfWord_.clear();
}

void THtmlWordTable::grow() {
  std::vector<std::uint64_t> old(std::max<std::size_t>(64, 2 * slots_.size()),
                                 0);
  old.swap(slots_);
  const std::size_t mask = slots_.size() - 1;
  for (const std::uint64_t held : old) {
    if (held == 0) continue;
    // The stored hash is enough to place a word again, and no bytes are compared since all words
    // differ.
    std::size_t slot = (held >> 32) & mask;
    while (slots_[slot] != 0) slot = (slot + 1) & mask;
    slots_[slot] = held;
    // Without this, clear would zero the old places and leave words behind.
    slotOfWord_[(held & numberMask) - 1] = static_cast<std::uint32_t>(slot);
  }
}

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
  THtmlWordTable seen;
  addPage(preparePage(file, title, lines, seen));
}

THtmlSearchPage THtmlSearchIndex::preparePage(
    std::string_view file, std::string_view title,
    std::span<const std::string> lines, THtmlWordTable& seen) {
  THtmlSearchPage page;
  // The table may still hold the words of the page before.
  seen.clear();
  nlohmann::json kept = nlohmann::json::array();
  std::vector<std::pair<std::size_t, std::size_t>> around;
  std::string scratch;
  for (const std::string& line : lines) {
    around.clear();
    forEachWord(line, scratch, [&](const std::string& word, std::size_t at) {
      // Only a word's first place on the page counts, so a line that brings no new word adds no
      // text.
      if (!seen.insert(word).second) return;
      const std::size_t from = at - std::min(at, excerptBefore);
      const std::size_t to = std::min(line.size(), at + excerptAfter);
      // Places come in rising order, so only the last stretch can meet the new one. In a line of
      // 300 bytes, new words at 0 and 150 give 0 to 100 and 90 to 250, joined as 0 to 250.
      if (!around.empty() && from <= around.back().second)
        around.back().second = to;
      else
        around.emplace_back(from, to);
    });
    for (auto [from, to] : around) kept.push_back(piece(line, from, to));
  }
  page.words = seen.bytes();
  page.ends = seen.ends();
  // The page's number is left out, as it is not known until the page is added.
  page.json = dump(std::string(file)) + ", " + dump(std::string(title)) + ", " +
              dump(kept);
  return page;
}

void THtmlSearchIndex::addPage(const THtmlSearchPage& page) {
  nlohmann::json fresh = nlohmann::json::array();
  nlohmann::json on = nlohmann::json::array();
  std::uint32_t begin = 0;
  for (const std::uint32_t end : page.ends) {
    const std::string_view word =
        std::string_view(page.words).substr(begin, end - begin);
    begin = end;
    // New words take the next numbers in the order they are listed, which the script repeats by
    // counting. If an earlier page took 0 to 3 and "words" was 1, a page with only that word lists
    // nothing new and the number 1.
    const auto [number, added] = numbers_.insert(word);
    if (added) fresh.push_back(std::string(word));
    on.push_back(number);
  }
  pending_ += "koruSearch.page(";
  pending_ += std::to_string(pages_++);
  pending_ += ", ";
  pending_ += page.json;
  pending_ += ", ";
  pending_ += dump(fresh);
  pending_ += ", ";
  pending_ += dump(on);
  pending_ += ");\n";
  flush(false);
}

// Whole calls are gathered, so a piece may exceed pieceSize. The writer must use the view before
// it returns, as the buffer is then cleared.
void THtmlSearchIndex::flush(bool always) {
  if (pending_.empty() || (!always && pending_.size() < pieceSize)) return;
  write_(pending_);
  pending_.clear();
}

void THtmlSearchIndex::finish() {
  // This call makes the script build its lookup and answer what was typed meanwhile.
  pending_ += "koruSearch.done();\n";
  flush(true);
}
