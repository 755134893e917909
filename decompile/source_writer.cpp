#include "decompile/source_writer.h"

#include <algorithm>
#include <cstring>

#include "decompile/text_escape.h"

namespace {

// koru reads this many characters of a physical line at a time.
constexpr std::size_t readLimit = 255;
// Wrapped text is broken near this width when its blanks allow.
constexpr std::size_t preferredWidth = 78;

constexpr char endMarkByte = 26;

// What a line beginning with this byte does to a paragraph of wrapped text:
// a blank starts a fixed paragraph, a full stop a header, byte 26 a topic.
const char* wrappedStartProblem(char first) {
  switch (first) {
    case ' ':
      return "a line would have to begin with a blank";
    case '.':
      return "a line would have to begin with a full stop";
    case endMarkByte:
      return "a line would have to begin with byte 26";
    default:
      return nullptr;
  }
}

std::size_t leadingLineFeeds(std::string_view text) {
  std::size_t n = 0;
  while (n < text.size() && text[n] == '\n') ++n;
  return n;
}

}  // namespace

void TSourceWriter::piece(std::string_view raw, bool startsTopic) {
  if (fullLinePending) {
    fullLinePending = false;
    // The line end of the full line reads as this empty line; before a
    // header the empty line it makes is dropped like any other.
    if (raw.empty() || startsTopic) out += "\r\n";
    if (raw.empty()) return;
  }
  out += raw;
  if (raw.size() == readLimit)
    fullLinePending = true;
  else
    out += "\r\n";
}

void TSourceWriter::droppedFirstLine() {
  piece("(This first line is dropped: the text below has no topic name.)",
        true);
}

void TSourceWriter::headerLine(std::string_view line) {
  piece(line, true);
}

void TSourceWriter::namelessTopicLine() {
  piece(std::string_view(&endMarkByte, 1), true);
}

void TSourceWriter::emptyLine() {
  piece({}, false);
}

void TSourceWriter::finish() {
  if (fullLinePending) out += "\r\n";
  fullLinePending = false;
}

void TSourceWriter::paragraph(std::string_view text, bool wrapped,
                              std::span<const TReference> references,
                              std::int64_t base) {
  if (text.empty()) throw TInexpressible(base, "an empty paragraph");
  if (const void* nul = std::memchr(text.data(), '\0', text.size()))
    throw TInexpressible(base + (static_cast<const char*>(nul) - text.data()),
                         "a NUL byte");
  const std::size_t first = leadingLineFeeds(text);
  if (first == text.size())
    throw TInexpressible(base, "a paragraph of empty lines only");
  const auto at = [base](std::size_t i) {
    return base + static_cast<std::int64_t>(i);
  };
  const std::size_t last = text.size() - 1;
  if (wrapped) {
    if (text[last] != ' ')
      throw TInexpressible(at(last),
                           "wrapped text that does not end in a "
                           "blank");
    const std::size_t feed = text.find('\n', first);
    if (feed != std::string_view::npos)
      throw TInexpressible(at(feed), "a line feed inside wrapped text");
  } else if (text[last] != '\n') {
    throw TInexpressible(at(last),
                         "fixed text that does not end in a line "
                         "feed");
  }
  escaped.escape(text, first, references, targets, base);
  const std::string& raw = escaped.raw();
  for (std::size_t i = 0; i < first; ++i) piece({}, false);

  // The source of the line whose bytes begin at `from` and end before the
  // byte of the character at `end`.
  const auto lineSource = [&](std::size_t from, std::size_t end) {
    return std::string_view(raw).substr(from, escaped.charAt(end) - from);
  };
  if (!wrapped) {
    for (std::size_t start = first; start < text.size();) {
      const std::size_t end = text.find('\n', start);
      std::string_view line = lineSource(escaped.unitStart(start), end);
      if (line.empty() || line[0] != ' ')
        throw TInexpressible(at(start),
                             "a line of fixed text that does not "
                             "begin with a blank");
      if (line.size() > readLimit)
        throw TInexpressible(at(start), "a line longer than 255 characters");
      piece(line, false);
      start = end + 1;
    }
    return;
  }
  // The line from `start` ends at a blank after which the next line's
  // source may begin; the last blank of the text ends the last line.
  const auto nextStartProblem = [&](std::size_t start) {
    return wrappedStartProblem(raw[escaped.unitStart(start)]);
  };
  // Every blank in turn: the last within the preferred width, else the
  // first short of the read limit, else one that fills it.
  const auto searchedEnd = [&](std::size_t start, std::size_t from) {
    std::size_t withinPreferred = TEscapedText::npos;
    std::size_t withinShort = TEscapedText::npos;
    std::size_t full = TEscapedText::npos;
    for (std::size_t b = start; b < text.size(); ++b) {
      if (text[b] != ' ' || escaped.charAt(b) == TEscapedText::npos) continue;
      const std::size_t length = escaped.charAt(b) - from;
      if (length > readLimit) break;
      if (b != last && nextStartProblem(b + 1) != nullptr) continue;
      if (length <= preferredWidth)
        withinPreferred = b;
      else if (length < readLimit && withinShort == TEscapedText::npos)
        withinShort = b;
      else if (length == readLimit)
        full = b;
      if (b == last || withinShort != TEscapedText::npos) break;
    }
    if (withinPreferred != TEscapedText::npos) return withinPreferred;
    return withinShort != TEscapedText::npos ? withinShort : full;
  };
  // The same end, found from the right within the preferred width: the
  // source bytes of the characters come in text order, so once the first
  // character after that width has its byte past it, no later blank fits.
  const auto lineEnd = [&](std::size_t start, std::size_t from) {
    // Plain characters to past the width are their own source bytes.
    if (escaped.plainEnd(start) > start + preferredWidth + 1) {
      for (std::size_t b = start + preferredWidth + 1; b-- > start;)
        if (text[b] == ' ' && wrappedStartProblem(text[b + 1]) == nullptr)
          return b;
    }
    std::size_t after = start + preferredWidth + 1;
    std::size_t afterAt = TEscapedText::npos;
    while (after <= last &&
           (afterAt = escaped.charAt(after)) == TEscapedText::npos)
      ++after;
    if (after > last || afterAt - from > preferredWidth) {
      for (std::size_t b = std::min(last, start + preferredWidth) + 1;
           b-- > start;) {
        if (text[b] != ' ') continue;
        const std::size_t byte = escaped.charAt(b);
        if (byte != TEscapedText::npos && byte - from <= preferredWidth &&
            (b == last || nextStartProblem(b + 1) == nullptr))
          return b;
      }
    }
    return searchedEnd(start, from);
  };
  for (std::size_t start = first; start < text.size();) {
    const std::size_t from = escaped.unitStart(start);
    if (const char* problem = wrappedStartProblem(raw[from]))
      throw TInexpressible(at(start), problem);
    const std::size_t end = lineEnd(start, from);
    if (end == TEscapedText::npos)
      throw TInexpressible(at(start), "a line longer than 255 characters");
    piece(lineSource(from, end), false);
    start = end + 1;
  }
}
