#include "translate/paragraph_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "helpfile/help_format.h"
#include "helpfile/reference_rule.h"
#include "translate/diagnostics.h"
#include "translate/line_reader.h"
#include "translate/piece_match.h"
#include "translate/wraparound_arithmetic.h"

thread_local constinit char* paraText = nullptr;
thread_local constinit std::int32_t paraLength = 0;
thread_local constinit TLinkList linkNotes;

namespace {

// The characters taken out of a line so far, to find where a character of
// the shortened line stood in the source.
class TLineEdits {
 public:
  // Removes `count` characters at `index` and remembers it.
  void remove(char* text, std::size_t& length, int index, int count) {
    deleteChars(text, length, index, count);
    at[edits] = static_cast<std::uint8_t>(index);
    removed[edits] = static_cast<std::uint8_t>(count);
    ++edits;
  }
  // The index in the line as read of the character now at `index`.
  int originalIndex(int index) const {
    for (int e = edits; e-- > 0;)
      if (index >= at[e]) index += removed[e];
    return index;
  }

 private:
  // Every edit removes at least one of at most 255 characters.
  std::uint8_t at[256];
  std::uint8_t removed[256];
  int edits = 0;
};

// Whether a line of `size` characters has room in paraText. Taking the
// links out only shortens a line, so a line that fits before cannot fail
// the length check after.
bool fitsParagraph(std::size_t size) {
  return paraLength + static_cast<std::int32_t>(size) <= paraTextLimit;
}

// Whether a line that follows in a paragraph of the mode belongs to it and
// fits.
bool continuesParagraph(std::string_view text, TParaMode mode) {
  return !lineEndsParagraph(text.empty() ? '\0' : text[0], mode) &&
         fitsParagraph(text.size());
}

// Ends the line whose text was copied to the end of paraText as it was
// looked for, with its links taken out where it lands and the separator
// after it.
void placeInParagraph(const TWholeLine& line, char separator,
                      std::int32_t topicOffset, TLinkList& links) {
  char* at = paraText + paraLength;
  std::size_t length = line.text.size();
  if (line.holdsBrace)
    length =
        copyExtractingLinks(line.text, line.readable, at, topicOffset, links);
  paraLength += static_cast<std::int32_t>(length);
  paraText[paraLength++] = separator;
}

// Takes the line from the source's block into paraText, where
// peekWholeLineInto put its text already.
void takeIntoParagraph(TSourceStream& source, const TWholeLine& line,
                       char separator, std::int32_t topicOffset,
                       TLinkList& links) {
  takeWholeLine(source);
  placeInParagraph(line, separator, topicOffset, links);
}

char separatorOf(TParaMode mode) {
  return mode == TParaMode::wrapped ? ' ' : '\n';
}

// The lines that follow in the source's block go straight from there into
// paraText instead of through the line buffer. Stops, reading nothing, at
// the first line that ends the paragraph, that does not lie whole in the
// block or that might not fit: the line reader reads that one.
void collectWholeLines(TSourceStream& source, TParaMode mode,
                       std::int32_t topicOffset, TLinkList& links) {
  // In runs first: those stop short of the block's end.
  struct TTaker {
    TParaMode mode;
    std::int32_t topicOffset;
    TLinkList& links;
    bool refused = false;
    char* place() { return paraText + paraLength; }
    bool take(const TWholeLine& line) {
      refused = !continuesParagraph(line.text, mode);
      if (!refused)
        placeInParagraph(line, separatorOf(mode), topicOffset, links);
      return !refused;
    }
  } taker{mode, topicOffset, links};
  takeWholeLinesInto(source, taker);
  if (taker.refused) return;
  TWholeLine line;
  while (peekWholeLineInto(source, paraText + paraLength, line) &&
         continuesParagraph(line.text, mode))
    takeIntoParagraph(source, line, separatorOf(mode), topicOffset, links);
}

// Empty lines and then the paragraph's first line, taken from the block as
// collectWholeLines takes the lines after it. Returns the mode the first
// line gives, or undecided when the line reader is to read the next line.
TParaMode collectLeadingWholeLines(TSourceStream& source,
                                   std::int32_t topicOffset, TLinkList& links) {
  TWholeLine line;
  while (peekWholeLineInto(source, paraText + paraLength, line)) {
    const std::string_view text = line.text;
    if (!fitsParagraph(text.size())) return TParaMode::undecided;
    if (text.empty()) {
      takeWholeLine(source);
      paraText[paraLength++] = '\n';
      continue;
    }
    if (lineEndsParagraph(text[0], TParaMode::undecided))
      return TParaMode::undecided;
    const TParaMode mode =
        text[0] == ' ' ? TParaMode::fixed : TParaMode::wrapped;
    takeIntoParagraph(source, line, separatorOf(mode), topicOffset, links);
    return mode;
  }
  return TParaMode::undecided;
}

// Takes the links out of the line in lineBuffer and appends it.
void appendBufferedLine(char* line, TParaMode mode, std::int32_t topicOffset,
                        TLinkList& links) {
  const std::size_t length =
      extractLinks(line, std::strlen(line), topicOffset, links);
  appendLineText(std::string_view(line, length), mode == TParaMode::wrapped);
}

// Whether the pieces that cover `n` bytes from `from` lie before
// `readable`.
bool piecesReadable(const char* from, std::size_t n, const char* readable) {
  return readable - from >= static_cast<std::ptrdiff_t>(n + matchPiece - 1);
}

// Copies the n bytes at `from` to `to`, a piece at a time where the pieces
// can be read: a call of memcpy for each short stretch of a line cost more.
// Up to matchPiece - 1 bytes after them are written as well.
void copyStretch(char* to, const char* from, std::size_t n,
                 const char* readable) {
  if (!piecesReadable(from, n, readable)) {
    std::memcpy(to, from, n);
    return;
  }
  for (std::size_t i = 0; i < n; i += matchPiece)
    storePiece(to + i, loadPiece(from + i));
}

// Copies a link's text of n bytes, its blanks bound; as copyStretch does.
// A byte at a time the loop's end was a branch the processor guessed wrong
// for most links.
void copyBindingBlanks(char* to, const char* from, std::size_t n,
                       const char* readable) {
  if (!piecesReadable(from, n, readable)) {
    std::memcpy(to, from, n);
    bindBlanks(to, 0, static_cast<int>(n));
    return;
  }
  for (std::size_t i = 0; i < n; i += matchPiece)
    storePiece(to + i, replaceMatches(loadPiece(from + i), ' ', boundBlank));
}

// The "}" that ends the reference whose body begins at `body`, or `end`;
// `colon` becomes the first ":" before it, or stays null. Most bodies are
// shorter than a piece: one look at it finds both. Bytes from `begin` on
// may be read.
const char* findReferenceEnd(const char* begin, const char* body,
                             const char* end, const char*& colon) {
  // The search goes on after the piece looked at first.
  const char* from = body;
  if (static_cast<std::size_t>(end - body) >= matchPiece) {
    const TMatchPiece piece = loadPiece(body);
    const unsigned closes = matchMask(piece, '}');
    const unsigned colons = matchMask(piece, ':');
    if (closes != 0) {
      const auto at = std::countr_zero(closes);
      if (const unsigned before = colons & ((1u << at) - 1))
        colon = body + std::countr_zero(before);
      return body + at;
    }
    if (colons != 0) colon = body + std::countr_zero(colons);
    from = body + matchPiece;
  }
  const char* close = findInLine(begin, from, end, '}');
  if (colon == nullptr) {
    const char* first = findInLine(begin, from, close, ':');
    if (first != close) colon = first;
  }
  return close;
}

}  // namespace

void TLinkList::clear() {
  noteCount = 0;
  targetLength = 0;
  targets.clear();
}

void TLinkList::makeTargetRoom(std::size_t size) {
  const std::size_t room = std::max(targetLength + size, 2 * targetRoom + 256);
  auto bytes = std::make_unique<char[]>(room);
  if (targetLength > 0)
    std::memcpy(bytes.get(), targetBytes.get(), targetLength);
  for (std::int32_t i = 0; i < noteCount; ++i) {
    TLinkNote& note = notes[static_cast<std::size_t>(i)];
    note.target =
        std::string_view(bytes.get() + (note.target.data() - targetBytes.get()),
                         note.target.size());
  }
  targetBytes = std::move(bytes);
  targetRoom = room;
}

std::string_view TLinkList::keepTarget(std::string_view target) {
  if (targetRoom - targetLength < target.size()) makeTargetRoom(target.size());
  char* at = targetBytes.get() + targetLength;
  if (!target.empty()) std::memcpy(at, target.data(), target.size());
  targetLength += target.size();
  return {at, target.size()};
}

void TLinkList::add(std::string_view target, std::int32_t textPos,
                    std::uint8_t textSpan, const TSourcePlace& place) {
  const TLinkNote note{keepTarget(target), textPos, textSpan, place};
  if (static_cast<std::size_t>(noteCount) == notes.size())
    notes.push_back(note);
  else
    notes[static_cast<std::size_t>(noteCount)] = note;
  ++noteCount;
}

void TLinkList::truncate(std::int32_t count) {
  // The dropped notes' targets keep their bytes until the list is cleared.
  if (count < noteCount) noteCount = count < 0 ? 0 : count;
}

bool lineEndsParagraph(char c, TParaMode mode) {
  if (c == '\0' || c == '.' || c == endMark) return true;
  if (mode == TParaMode::wrapped) return c == ' ';
  if (mode == TParaMode::fixed) return c != ' ';
  return false;
}

bool endsParagraph(TParaMode mode) {
  return lineEndsParagraph(lineBuffer[0], mode);
}

void appendLineText(std::string_view line, bool wrapped) {
  const auto length = static_cast<std::int32_t>(line.size());
  if (paraLength + length > paraTextLimit) reportError("Text too long");
  std::memcpy(paraText + paraLength, line.data(), line.size());
  paraLength += length;
  paraText[paraLength++] = wrapped ? ' ' : '\n';
}

void noteLink(std::string_view target, std::int32_t position, int length,
              TLinkList& links, const TSourcePlace& place) {
  if (links.count() == topicLinkLimit) reportError("Too many cross references");
  links.add(target, position, static_cast<std::uint8_t>(length), place);
}

constexpr char unterminatedReferenceError[] = "Unterminated topic reference.";

void deleteChars(char* text, std::size_t& length, int index, int count) {
  const auto at = static_cast<std::size_t>(index);
  const auto n = static_cast<std::size_t>(count);
  // The terminator moves with the rest.
  std::memmove(text + at, text + at + n, length - at - n + 1);
  length -= n;
}

void bindBlanks(char* text, int first, int count) {
  for (int i = first; i < first + count; ++i)
    if (text[i] == ' ') text[i] = boundBlank;
}

std::size_t extractLinks(char* line, std::size_t length,
                         std::int32_t topicOffset, TLinkList& links) {
  // The line, shortened in place, with what was taken out of it for the
  // places of the references in the source.
  struct TInPlace {
    char* text;
    std::size_t& length;
    std::int32_t topicOffset;
    TLinkList& links;
    TLineEdits& edits;

    std::size_t size() const { return length; }
    char at(std::size_t index) const { return text[index]; }
    std::size_t find(char c, std::size_t from, std::size_t to) const {
      const void* found = std::memchr(text + from, c, to - from);
      return found == nullptr ? to
                              : static_cast<std::size_t>(
                                    static_cast<const char*>(found) - text);
    }
    void erase(std::size_t index, std::size_t count) {
      edits.remove(text, length, static_cast<int>(index),
                   static_cast<int>(count));
    }
    void bindBlanks(std::size_t index, std::size_t count) {
      ::bindBlanks(text, static_cast<int>(index), static_cast<int>(count));
    }
    bool note(std::size_t index, std::size_t span, std::size_t targetIndex,
              std::size_t targetLength) {
      const auto p = static_cast<std::int32_t>(index);
      const std::string_view target(text + targetIndex, targetLength);
      const TSourcePlace place = placeInLine(edits.originalIndex(p));
      // A link without text cannot be seen, let alone chosen.
      if (span == 0)
        reportWarningAt(place, "Reference to \"" + std::string(target) +
                                   "\" shows no text");
      noteLink(target, wrappingAdd(wrappingAdd(topicOffset, paraLength), p + 1),
               static_cast<int>(span), links, place);
      return true;
    }
  };
  TLineEdits edits;
  TInPlace inPlace{line, length, topicOffset, links, edits};
  std::size_t search = 0;
  std::size_t brace = 0;
  if (scanReferences(inPlace, search, brace) == TScanEnd::unterminated) {
    reportErrorAndGoOn(
        placeInLine(edits.originalIndex(static_cast<int>(brace))),
        unterminatedReferenceError);
    // A check goes on without the rest of the line.
    line[brace] = '\0';
    return brace;
  }
  return length;
}

std::size_t copyExtractingLinks(std::string_view line, const char* readable,
                                char* out, std::int32_t topicOffset,
                                TLinkList& links) {
  // Lines whose links all have a text that does not end in "{" are read
  // here, each byte looked at once. Any other link makes extractLinks look
  // at the end of the text again, and the whole line is left to it. The
  // stretches searched are short: a call of memchr for each cost more than
  // the search done here.
  const char* from = line.data();
  const std::size_t length = line.size();
  const char* const end = from + length;
  const std::int32_t firstNote = links.count();
  std::size_t in = 0;
  std::size_t written = 0;
  for (;;) {
    const char* open = findInLine(from, from + in, end, '{');
    const auto plain = static_cast<std::size_t>(open - from) - in;
    // Up to the first link the copy in `out` is the text already.
    if (written != in) copyStretch(out + written, from + in, plain, readable);
    written += plain;
    in += plain;
    if (open == end) return written;
    if (in + 1 < length && from[in + 1] == '{') {
      // A literal brace; the character after it is passed over.
      out[written++] = '{';
      in += 2;
      if (in < length) out[written++] = from[in++];
      continue;
    }
    const char* body = from + in + 1;
    const char* colon = nullptr;
    const char* close = findReferenceEnd(from, body, end, colon);
    if (close == end) {
      reportErrorAndGoOn(placeInLine(static_cast<std::int32_t>(in)),
                         unterminatedReferenceError);
      return written;
    }
    const auto bodyLength = static_cast<std::size_t>(close - body);
    const std::size_t textLength =
        colon == nullptr ? bodyLength : static_cast<std::size_t>(colon - body);
    if (textLength == 0 || body[textLength - 1] == '{') {
      links.truncate(firstNote);
      std::memcpy(out, from, length);
      out[length] = '\0';
      return extractLinks(out, length, topicOffset, links);
    }
    const std::int32_t position =
        wrappingAdd(wrappingAdd(topicOffset, paraLength),
                    static_cast<std::int32_t>(written) + 1);
    const std::string_view target =
        colon == nullptr
            ? std::string_view(body, bodyLength)
            : std::string_view(colon + 1, bodyLength - textLength - 1);
    noteLink(target, position, static_cast<int>(textLength), links,
             placeInLine(static_cast<std::int32_t>(in)));
    copyBindingBlanks(out + written, body, textLength, readable);
    written += textLength;
    in = static_cast<std::size_t>(close - from) + 1;
  }
}

TParaMode collectParagraph(TSourceStream& source, std::int32_t& topicOffset,
                           TLinkList& links, char* text) {
  paraText = text;
  paraLength = 0;
  TParaMode mode = TParaMode::undecided;
  // The line is worked on where the reader put it: the next read replaces
  // it only once its text is in paraText.
  char* line = nextSourceLine(source);
  // Empty lines before the paragraph become its leading line feeds.
  while (mode == TParaMode::undecided && line[0] == '\0') {
    appendLineText("", false);
    mode = collectLeadingWholeLines(source, topicOffset, links);
    if (mode == TParaMode::undecided) line = nextSourceLine(source);
  }
  if (mode == TParaMode::undecided) {
    if (endsParagraph(TParaMode::undecided)) {
      pushBackLine(line);
      return TParaMode::undecided;
    }
    mode = line[0] == ' ' ? TParaMode::fixed : TParaMode::wrapped;
    appendBufferedLine(line, mode, topicOffset, links);
  }
  for (;;) {
    collectWholeLines(source, mode, topicOffset, links);
    line = nextSourceLine(source);
    if (endsParagraph(mode)) break;
    appendBufferedLine(line, mode, topicOffset, links);
  }
  pushBackLine(line);
  topicOffset = wrappingAdd(topicOffset, paraLength);
  return mode;
}
