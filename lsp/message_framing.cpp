/*
 * Cuts a byte stream into message bodies and frames bodies for sending. next looks for an empty
 * line in the bytes held from at_ on, calls fill for more while there is none, then reads the
 * header fields and gathers the body. fill may drop consumed bytes and move the rest, so an offset
 * or view into buffer_ must not be used across a call to it. A malformed result leaves at_ behind
 * the bad part, so the caller can go on calling next until the end.
 */
#include "lsp/message_framing.h"

#include <charconv>

namespace {

constexpr std::size_t headerLimit = 8192;

bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
    text.remove_prefix(1);
  while (!text.empty() &&
         (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
    text.remove_suffix(1);
  return text;
}

}  // namespace

bool TMessageReader::fill(std::size_t wanted) {
  // What was taken goes once it is a good part of the buffer.
  if (at_ > 0 && (at_ == buffer_.size() || at_ > buffer_.size() / 2)) {
    buffer_.erase(0, at_);
    at_ = 0;
  }
  char chunk[65536];
  const std::size_t got =
      read_(chunk, wanted < sizeof chunk ? wanted : sizeof chunk);
  if (got == 0) return false;
  buffer_.append(chunk, got);
  return true;
}

void TMessageReader::skip(std::size_t n) {
  while (n > 0) {
    const std::size_t held = buffer_.size() - at_;
    const std::size_t taken = n < held ? n : held;
    at_ += taken;
    n -= taken;
    if (n > 0 && !fill(n)) return;
  }
}

TMessageReader::TStatus TMessageReader::next(std::string& body,
                                             std::string& problem) {
  // The header block: lines up to an empty one.
  std::size_t end = std::string::npos;
  bool oversized = false;
  for (;;) {
    // Both line endings are taken: the earlier hit ends the block, and npos, being the largest
    // value, loses to any hit.
    end = buffer_.find("\n\r\n", at_);
    const std::size_t bare = buffer_.find("\n\n", at_);
    if (bare < end) end = bare;
    if (end != std::string::npos) break;
    if (buffer_.size() - at_ > headerLimit) {
      // Passed over up to its end, keeping what may begin the empty line.
      at_ = buffer_.size() - 2;
      oversized = true;
    }
    if (!fill(1)) {
      // Blanks and carriage returns alone count as a regular end; any other byte left means a
      // block cut off. Moving at_ to the buffer's end lets the call after a malformed result
      // report the end.
      const bool rest = trimmed(std::string_view(buffer_).substr(at_)).empty();
      at_ = buffer_.size();
      if (rest) return TStatus::end;
      problem = "the stream ends inside a header block";
      return TStatus::malformed;
    }
  }
  const std::string_view block(buffer_.data() + at_, end - at_);
  // Passes the empty line as well: three bytes for "\n\r\n", two for "\n\n".
  at_ = buffer_[end + 1] == '\r' ? end + 3 : end + 2;
  if (oversized) {
    problem =
        "a header block longer than " + std::to_string(headerLimit) + " bytes";
    return TStatus::malformed;
  }
  bool sized = false;
  std::size_t length = 0;
  std::size_t from = 0;
  while (from < block.size()) {
    std::size_t feed = block.find('\n', from);
    if (feed == std::string_view::npos) feed = block.size();
    const std::string_view line = block.substr(from, feed - from);
    from = feed + 1;
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) continue;
    if (!sameLetters(trimmed(line.substr(0, colon)), "content-length"))
      continue;
    const std::string_view value = trimmed(line.substr(colon + 1));
    // The whole value must be digits that fit: "5" gives 5, while "x", "5a", an empty value or an
    // overflow clears sized. Of repeated fields the last one decides.
    const auto [next, error] =
        std::from_chars(value.data(), value.data() + value.size(), length);
    sized = error == std::errc() && next == value.data() + value.size();
  }
  if (!sized) {
    problem = "a header block without a valid Content-Length";
    return TStatus::malformed;
  }
  if (length > bodyLimit) {
    // skip lets each chunk go before it reads the next, so a refused body is not gathered in
    // memory.
    skip(length);
    problem = "a message of " + std::to_string(length) +
              " bytes, more than the server takes";
    return TStatus::malformed;
  }
  // One fill may bring less than asked, since it reads at most a chunk.
  while (buffer_.size() - at_ < length)
    if (!fill(length - (buffer_.size() - at_))) {
      at_ = buffer_.size();
      problem = "the stream ends inside a message";
      return TStatus::malformed;
    }
  body.assign(buffer_, at_, length);
  at_ += length;
  return TStatus::message;
}

std::string framed(std::string_view body) {
  std::string out =
      "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n";
  out += body;
  return out;
}
