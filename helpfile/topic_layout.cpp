// The display layout of a topic: cutting paragraphs into screen lines.

#include <algorithm>
#include <cstring>
#include <string>

#include "helpfile/help_topic.h"
#include "helpfile/line_cut.h"

namespace {

// Fixed paragraphs are cut into pieces of at most this many characters.
constexpr int maxPiece = 256;

// Blank, tab, newline, vertical tab, form feed and carriage return: the
// default locale's white space, without depending on the current locale.
bool isWhiteSpace(char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// Length of the candidate line at p: up to and including the next newline
// when it comes within maxPiece characters, else maxPiece; never past the
// end of the text. Only the characters that can decide the line are
// searched: the first maxPiece + 1, and for a wrapped line the first
// `width` (a newline further on makes the candidate at least as long as
// the line, which then breaks at white space whatever the candidate).
int candidateLength(const char* text, int length, int p, int searched) {
  const int rest = length - p;
  const int window = std::min({rest, maxPiece + 1, searched});
  const void* found = std::memchr(text + p, '\n', static_cast<size_t>(window));
  if (found == nullptr) return std::min(maxPiece, rest);
  const int d = static_cast<int>(static_cast<const char*>(found) - text) - p;
  return std::min(d + 1, rest);
}

// The end of a wrapped line that starts at p: the position just past the
// white space at which it breaks. The position just past the text is not
// white space.
int wrapEnd(const char* text, int length, int p, int width) {
  auto whiteAt = [&](int i) { return i < length && isWhiteSpace(text[i]); };
  int i = p + width;
  while (i > p && !whiteAt(i)) --i;
  if (i > p) return i + 1;
  // A word wider than the line fills a line of its own, with the white space
  // that follows it.
  i = p + width;
  while (i < length && !isWhiteSpace(text[i])) ++i;
  return i < length ? i + 1 : i;
}

}  // namespace

void THelpTopic::setLineWidth(int width) {
  lineWidth = width;
}

TLineCut cutLine(const THelpParagraph& paragraph, int position, int width) {
  const int length = paragraph.textLen;
  const int p = position;
  if (p < 0 || p >= length) return {};
  const char* text = paragraph.textBytes.get();
  width = std::max(width, 0);
  const int searched = paragraph.wordWrap ? width : maxPiece + 1;
  int n = candidateLength(text, length, p, searched);
  if (paragraph.wordWrap && n >= width) n = wrapEnd(text, length, p, width) - p;
  const int shown = text[p + n - 1] == '\n' ? n - 1 : n;
  return {n, shown};
}

std::string THelpTopic::nextLine(const THelpParagraph& paragraph,
                                 int& position) const {
  const TLineCut cut = cutLine(paragraph, position, lineWidth);
  if (cut.length == 0) return {};
  const char* start = paragraph.textBytes.get() + position;
  position += cut.length;
  return std::string(start, static_cast<size_t>(cut.shown));
}

int THelpTopic::lineTotal() const {
  int total = 0;
  for (const THelpParagraph* para = firstPara; para; para = para->nextPara) {
    int offset = 0;
    while (offset < para->textLen) {
      nextLine(*para, offset);
      ++total;
    }
  }
  return total;
}

std::string THelpTopic::lineAt(int n) {
  if (n <= 0) return {};
  THelpParagraph* para = firstPara;
  int offset = 0;
  int toGo = n;
  if (cacheLine != emptyCache && cacheLine < n) {
    para = cachePara;
    offset = cacheOffset;
    toGo = n - cacheLine;
  }
  for (; para; para = para->nextPara, offset = 0) {
    while (offset < para->textLen) {
      std::string line = nextLine(*para, offset);
      if (--toGo > 0) continue;
      cacheLine = n;
      cacheOffset = offset;
      cachePara = para;
      return line;
    }
  }
  return {};
}

THelpLinkPlace THelpTopic::locateLink(int index) const {
  if (index < 0 || index >= linkCount) return {};
  const THelpLink link = links[static_cast<size_t>(index)];
  const int k = link.startPos;
  THelpLinkPlace place;
  place.span = link.span;
  place.target = link.target;
  const THelpParagraph* para = firstPara;
  int base = 0;  // characters in the paragraphs already passed
  int offset = 0;
  int lineStart = 0;
  int lineCount = 0;
  while (k > base + offset) {
    // Passed and empty paragraphs hold no lines.
    while (para && offset >= para->textLen) {
      base += para->textLen;
      para = para->nextPara;
      offset = 0;
    }
    if (para == nullptr) return place;
    if (k <= base) break;
    lineStart = base + offset;
    nextLine(*para, offset);
    ++lineCount;
  }
  if (lineCount == 0) return place;
  place.column = k - lineStart - 1;
  place.line = lineCount;
  return place;
}
