/*
 * Reads a help source into topics, references and faults, going on after errors. The bytes are
 * first cut into pieces as the line reader would deliver them; outlineSource then takes a header
 * piece, gathers the paragraphs below it until a line ends the topic, and starts again. The
 * reference scan edits a copy of the line, so TTrackedLine maps its indices back to source
 * columns. Once the topics are complete, index builds the look-ups that definition and
 * referencesTo use.
 */
#include "lsp/source_outline.h"

#include <algorithm>
#include <cstddef>
#include <numeric>

#include "helpfile/reference_rule.h"
#include "translate/line_reader.h"
#include "translate/paragraph_reader.h"

namespace {

// The most bytes the line reader hands out as one line.
constexpr std::size_t pieceLimit = sizeof lineBuffer - 1;

// One line as the line reader delivers it: a physical line, or a piece of
// one that is too long.
struct TPiece {
  int line = 0;
  int column = 0;
  std::string_view text;
};

std::vector<TPiece> piecesOf(std::string_view bytes) {
  std::vector<TPiece> pieces;
  int line = 0;
  // With <=, bytes that end in a line feed yield one more, empty piece, as does empty input;
  // outlineSource skips both.
  for (std::size_t at = 0; at <= bytes.size(); ++line) {
    std::size_t end = bytes.find('\n', at);
    const bool last = end == std::string_view::npos;
    if (last) end = bytes.size();
    std::string_view text = bytes.substr(at, end - at);
    if (!last && !text.empty() && text.back() == '\r') text.remove_suffix(1);
    // A line that fills its last piece exactly is followed by an empty one,
    // the read that takes its line end.
    std::size_t column = 0;
    // A 300-byte line gives pieces at columns 0 and 255. Testing after the body gives an empty
    // line its piece too.
    do {
      const std::string_view piece = text.substr(column, pieceLimit);
      pieces.push_back({line, static_cast<int>(column), piece});
      column += pieceLimit;
    } while (column <= text.size() && text.size() >= pieceLimit);
    at = end + 1;
  }
  return pieces;
}

// A line that the reference scan changes, remembering where each of its
// characters stood, so that a reference is found at its place in the
// source.
class TTrackedLine {
 public:
  TTrackedLine(const TPiece& piece, TOutlineTopic& outline)
      : piece_(piece),
        text_(piece.text),
        origin_(piece.text.size()),
        outline_(outline) {
    std::iota(origin_.begin(), origin_.end(), piece.column);
  }

  std::size_t size() const { return text_.size(); }
  char at(std::size_t index) const { return text_[index]; }
  std::size_t find(char c, std::size_t from, std::size_t to) const {
    const auto found = std::find(text_.begin() + static_cast<long>(from),
                                 text_.begin() + static_cast<long>(to), c);
    return static_cast<std::size_t>(found - text_.begin());
  }
  // Text and origins shrink together, keeping origin_[i] the source column of text_[i]. Once one
  // of the doubled braces in "{{x} {y}" is erased, the next reference opens at index 4, yet
  // origin_ still gives 5.
  void erase(std::size_t index, std::size_t count) {
    text_.erase(index, count);
    origin_.erase(origin_.begin() + static_cast<long>(index),
                  origin_.begin() + static_cast<long>(index + count));
  }
  void bindBlanks(std::size_t, std::size_t) {}
  // The braces must still be in the text, as their places are read through origin_. For "{see:A}"
  // at column 0 the target starts at 5, so the closing brace is at 6 and close becomes 7; for
  // "{B}" the span of 1 leads to 2 and close becomes 3.
  bool note(std::size_t index, std::size_t span, std::size_t targetIndex,
            std::size_t targetLength) {
    const std::size_t close = targetIndex == index + 1
                                  ? index + 1 + span
                                  : targetIndex + targetLength;
    TOutlineReference reference;
    reference.target = text_.substr(targetIndex, targetLength);
    reference.line = piece_.line;
    reference.open = origin_[index];
    reference.close = origin_[close] + 1;
    reference.targetBegin = origin_[targetIndex];
    reference.targetEnd =
        reference.targetBegin + static_cast<int>(targetLength);
    reference.named = targetIndex != index + 1;
    outline_.references.push_back(std::move(reference));
    return true;
  }
  int originOf(std::size_t index) const { return origin_[index]; }

 private:
  const TPiece& piece_;
  std::string text_;
  std::vector<int> origin_;
  TOutlineTopic& outline_;
};

char firstOf(std::string_view text) {
  return text.empty() ? '\0' : text[0];
}

void scanHeader(const TPiece& header, std::int32_t& counter,
                TOutlineTopic& topic) {
  topic.headerLine = header.line;
  topic.fault = scanHeaderLine(
      header.text, counter,
      [&](std::string_view name, std::uint16_t context, bool numbered) {
        // The name must be a view into the header's text: the pointer difference is its offset
        // there, and the piece's column turns that into a column of the line.
        const auto begin =
            static_cast<int>(name.data() - header.text.data()) + header.column;
        topic.names.push_back({std::string(name), context, numbered,
                               header.line, begin,
                               begin + static_cast<int>(name.size())});
      });
  if (topic.fault == THeaderFault::notHeader) return;
  int position = 0;
  nextToken(header.text, position);
  nextToken(header.text, position);
  topic.keywordEnd = header.column + position;
}

}  // namespace

TSourceOutline outlineSource(std::string_view bytes) {
  TSourceOutline outline;
  const std::vector<TPiece> pieces = piecesOf(bytes);
  const std::size_t count = pieces.size();
  // One counter runs through the whole source; the first name without a number gets 3.
  std::int32_t counter = 2;
  std::size_t i = 0;
  for (;;) {
    while (i < count && pieces[i].text.empty()) ++i;
    if (i == count) break;
    TOutlineTopic topic;
    // A first line that is no header is dropped, and its text is a topic
    // without a name.
    scanHeader(pieces[i], counter, topic);
    if (const char* text = faultMessage(topic.fault))
      outline.faults.push_back({pieces[i].line, pieces[i].column, text});
    topic.lines = {pieces[i].line, pieces[i].line};
    ++i;
    for (;;) {
      // The look-ahead moves i only when another paragraph follows, so blank lines after the last
      // text stay outside the topic.
      std::size_t next = i;
      while (next < count && pieces[next].text.empty()) ++next;
      if (next == count ||
          lineEndsParagraph(firstOf(pieces[next].text), TParaMode::undecided))
        break;
      i = next;
      const TParaMode mode =
          pieces[i].text[0] == ' ' ? TParaMode::fixed : TParaMode::wrapped;
      const int first = pieces[i].line;
      // The first line is taken before any test for an end, so the loop makes progress; later
      // lines are tested against the mode just chosen.
      do {
        TTrackedLine line(pieces[i], topic);
        std::size_t search = 0;
        std::size_t brace = 0;
        // brace is an index into the edited line, hence the mapping back to a source column.
        if (scanReferences(line, search, brace) == TScanEnd::unterminated)
          outline.faults.push_back({pieces[i].line, line.originOf(brace),
                                    "Unterminated topic reference."});
        topic.lines.last = pieces[i].line;
        ++i;
      } while (i < count && !lineEndsParagraph(firstOf(pieces[i].text), mode));
      if (mode == TParaMode::fixed)
        topic.fixedParagraphs.push_back({first, topic.lines.last});
    }
    outline.topics.push_back(std::move(topic));
  }
  outline.index();
  return outline;
}

// Both maps hold indices into topics, not pointers, so they stay right when the outline is moved
// or copied. After a change to topics this must run again.
void TSourceOutline::index() {
  definitions_.clear();
  uses_.clear();
  for (std::size_t t = 0; t < topics.size(); ++t) {
    const TOutlineTopic& topic = topics[t];
    // emplace leaves an existing entry alone, so the first definition of a repeated name wins.
    for (std::size_t n = 0; n < topic.names.size(); ++n)
      definitions_.emplace(
          topic.names[n].name,
          TOutlineSite{static_cast<int>(t), static_cast<int>(n)});
    for (std::size_t r = 0; r < topic.references.size(); ++r)
      uses_[topic.references[r].target].push_back(
          {static_cast<int>(t), static_cast<int>(r)});
  }
}

const TOutlineName* TSourceOutline::definition(std::string_view name) const {
  const auto found = definitions_.find(std::string(name));
  if (found == definitions_.end()) return nullptr;
  return &topics[static_cast<std::size_t>(found->second.topic)]
              .names[static_cast<std::size_t>(found->second.index)];
}

const std::vector<TOutlineSite>& TSourceOutline::referencesTo(
    std::string_view name) const {
  // Returned by reference for an unknown name, so it must outlive the call.
  static const std::vector<TOutlineSite> none;
  const auto found = uses_.find(std::string(name));
  return found == uses_.end() ? none : found->second;
}

int TSourceOutline::topicAt(int line) const {
  const auto after = std::upper_bound(
      topics.begin(), topics.end(), line,
      [](int l, const TOutlineTopic& topic) { return l < topic.lines.first; });
  if (after == topics.begin()) return -1;
  const auto& topic = *(after - 1);
  return line <= topic.lines.last ? static_cast<int>(after - 1 - topics.begin())
                                  : -1;
}
