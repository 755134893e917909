#include "viewer/html_text.h"

#include <algorithm>
#include <array>
#include <vector>

#include "helpfile/help_format.h"

namespace {

// What the words of a wrapped paragraph need to know of an ASCII byte.
enum TByteClass : unsigned char {
  layoutSpace = 1,
  letterOrDigit = 2,
  opening = 4,  // punctuation a browser keeps with what follows
  closing = 8,  // punctuation a browser keeps with what precedes
};

constexpr std::array<unsigned char, 128> byteClasses = [] {
  std::array<unsigned char, 128> table{};
  table[' '] = layoutSpace;
  for (unsigned char c = 9; c <= 13; ++c) table[c] = layoutSpace;
  for (unsigned char c = 0; c < 128; ++c)
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
        (c >= '0' && c <= '9'))
      table[c] = letterOrDigit;
  for (const char c : std::string_view("([{'\""))
    table[static_cast<unsigned char>(c)] |= opening;
  for (const char c : std::string_view(".,;:!?)]}'\""))
    table[static_cast<unsigned char>(c)] |= closing;
  return table;
}();

bool isLayoutSpace(unsigned char c) {
  return c < 128 && (byteClasses[c] & layoutSpace) != 0;
}

// Whether a browser could break a line next to the ASCII character inside
// a word. It never does between letters and digits, nor after opening or
// before closing punctuation.
bool mayBreak(unsigned char c, bool first, bool last) {
  const unsigned char kind = byteClasses[c];
  if ((kind & letterOrDigit) != 0) return false;
  if (first && (kind & opening) != 0) return false;
  return !last || (kind & closing) == 0;
}

// Characters beyond ASCII between which browsers do not break either:
// letters of the alphabetic scripts, box drawing, and the replacement
// character. Others, such as ideographs, could be broken apart.
bool alphabetic(char32_t c) {
  // 0xD7 and 0xF7 are the multiplication and division signs, which lie among the Latin letters but
  // are not letters.
  return (c >= 0xC0 && c <= 0x24F && c != 0xD7 && c != 0xF7) ||
         (c >= 0x370 && c <= 0x52F) || (c >= 0x2500 && c <= 0x259F) ||
         c == TTextDecoder::replacement;
}

// A link cut to one paragraph, in offsets of the topic text.
struct TLinkRange {
  std::int64_t begin;
  std::int64_t end;
  // Points into the caller's links, which must stay in place while the paragraph is written.
  const THtmlLink* link;
};

class TBodyWriter {
 public:
  TBodyWriter(std::string& out, const TTextDecoder& decoder)
      : out_(out), decoder_(decoder) {}

  void paragraph(const THtmlParagraph& paragraph, std::int64_t base,
                 std::span<const THtmlLink> links, std::int64_t& linksEnd);
  // The text alone, without a block around it.
  void inlineText(std::string_view text, std::int64_t base,
                  std::span<const THtmlLink> links);

 private:
  // Takes the text that begins at `base` and the links that reach it.
  std::int64_t take(std::string_view text, std::int64_t base,
                    std::span<const THtmlLink> links, std::int64_t& linksEnd);
  void emit(std::int64_t from, std::int64_t to);
  void emitPlain(std::int64_t from, std::int64_t to);
  void emitLink(const TLinkRange& range, std::int64_t from, std::int64_t to);
  void emitWords(std::int64_t from, std::int64_t to);
  bool mayBreakWithin(std::int64_t from, std::int64_t to) const;
  bool insideLink(std::int64_t position);

  std::string& out_;
  const TTextDecoder& decoder_;
  std::string_view text_;
  std::int64_t base_ = 0;
  // In ascending order, none empty and none overlapping; both cursors below rely on this.
  std::vector<TLinkRange> ranges_;
  std::size_t next_ = 0;   // first range not yet passed by emit
  std::size_t probe_ = 0;  // first range not yet passed by insideLink
  // Scratch space for emitPlain, kept between calls so that its memory is reused.
  std::string decoded_;
};

std::int64_t TBodyWriter::take(std::string_view text, std::int64_t base,
                               std::span<const THtmlLink> links,
                               std::int64_t& linksEnd) {
  text_ = text;
  base_ = base;
  const std::int64_t end = base + static_cast<std::int64_t>(text_.size());
  ranges_.clear();
  next_ = 0;
  probe_ = 0;
  for (const THtmlLink& link : links) {
    const std::int64_t begin = std::max({link.offset, linksEnd, base});
    const std::int64_t stop = std::min(link.offset + link.span, end);
    if (begin >= stop) continue;
    ranges_.push_back({begin, stop, &link});
    linksEnd = stop;
  }
  return end;
}

void TBodyWriter::inlineText(std::string_view text, std::int64_t base,
                             std::span<const THtmlLink> links) {
  std::int64_t linksEnd = 0;
  emit(base, take(text, base, links, linksEnd));
}

void TBodyWriter::paragraph(const THtmlParagraph& paragraph, std::int64_t base,
                            std::span<const THtmlLink> links,
                            std::int64_t& linksEnd) {
  const std::int64_t end = take(paragraph.text, base, links, linksEnd);
  if (paragraph.wordWrap) {
    out_ += "<div class=\"w\">";
    emitWords(base, end);
    out_ += "</div>\n";
    return;
  }
  // The parser drops a line feed right after <pre>: give it one to drop, so
  // that a leading empty line stays.
  out_ += "<pre>\n";
  emit(base, end);
  out_ += "</pre>\n";
}

// Positions are asked for in increasing order.
bool TBodyWriter::insideLink(std::int64_t position) {
  while (probe_ < ranges_.size() && ranges_[probe_].end <= position) ++probe_;
  return probe_ < ranges_.size() && ranges_[probe_].begin <= position;
}

void TBodyWriter::emitWords(std::int64_t from, std::int64_t to) {
  const auto at = [&](std::int64_t p) {
    return static_cast<unsigned char>(
        text_[static_cast<std::size_t>(p - base_)]);
  };
  std::int64_t pending = from;
  std::int64_t p = from;
  while (p < to) {
    if (isLayoutSpace(at(p)) && !insideLink(p)) {
      ++p;
      continue;
    }
    // A word runs to the next white space outside a link; a link's text
    // belongs to it whole.
    const std::int64_t word = p;
    while (p < to) {
      if (insideLink(p)) {
        p = std::min(ranges_[probe_].end, to);
        continue;
      }
      const std::int64_t stop =
          probe_ < ranges_.size() ? std::min(ranges_[probe_].begin, to) : to;
      while (p < stop && !isLayoutSpace(at(p))) ++p;
      if (p < stop || p == to) break;
    }
    if (!mayBreakWithin(word, p)) continue;
    emit(pending, word);
    out_ += "<span class=\"nw\">";
    emit(word, p);
    out_ += "</span>";
    pending = p;
  }
  emit(pending, to);
}

bool TBodyWriter::mayBreakWithin(std::int64_t from, std::int64_t to) const {
  const std::string_view word =
      text_.substr(static_cast<std::size_t>(from - base_),
                   static_cast<std::size_t>(to - from));
  bool beyondAscii = false;
  for (std::size_t i = 0; i < word.size(); ++i) {
    const auto c = static_cast<unsigned char>(word[i]);
    if (c >= 0x80) {
      beyondAscii = true;
    } else if (mayBreak(c, i == 0, i + 1 == word.size())) {
      return true;
    }
  }
  if (!beyondAscii) return false;
  for (std::size_t at = 0; at < word.size();) {
    if (word[at] == boundBlank) {
      ++at;
      continue;
    }
    const char32_t c = decoder_.next(word, at);
    if (c >= 0x80 && !alphabetic(c)) return true;
  }
  return false;
}

// Writes the stretch from one offset up to another, which may be empty. For "x/Foo-y" with a link
// at 2 of span 3, it writes 0 to 2 plain, 2 to 5 as a link and 5 to 7 plain. A link reaching
// beyond the stretch is closed at its end, and the next call opens it again.
void TBodyWriter::emit(std::int64_t from, std::int64_t to) {
  while (from < to) {
    while (next_ < ranges_.size() && ranges_[next_].end <= from) ++next_;
    if (next_ == ranges_.size() || ranges_[next_].begin >= to) {
      emitPlain(from, to);
      return;
    }
    const TLinkRange& range = ranges_[next_];
    if (range.begin > from) emitPlain(from, range.begin);
    const std::int64_t stop = std::min(range.end, to);
    emitLink(range, std::max(range.begin, from), stop);
    from = stop;
  }
}

void TBodyWriter::emitPlain(std::int64_t from, std::int64_t to) {
  const std::string_view bytes =
      text_.substr(static_cast<std::size_t>(from - base_),
                   static_cast<std::size_t>(to - from));
  // ASCII reads the same in every encoding: only other bytes are decoded.
  for (std::size_t at = 0; at < bytes.size();) {
    std::size_t ascii = at;
    while (ascii < bytes.size() &&
           static_cast<unsigned char>(bytes[ascii]) < 0x80)
      ++ascii;
    appendEscaped(out_, bytes.substr(at, ascii - at));
    decoded_.clear();
    // decoder_.next moves at past the bytes it reads. The result is escaped like the rest, so a C1
    // control that comes out of decoding shows as U+FFFD.
    for (at = ascii;
         at < bytes.size() && static_cast<unsigned char>(bytes[at]) >= 0x80;)
      TTextDecoder::appendUtf8(decoder_.next(bytes, at), decoded_);
    appendEscaped(out_, decoded_);
  }
}

void TBodyWriter::emitLink(const TLinkRange& range, std::int64_t from,
                           std::int64_t to) {
  const THtmlLink& link = *range.link;
  if (link.href.empty()) {
    out_ += "<span class=\"broken\" title=\"";
    appendEscaped(out_, link.why);
  } else {
    out_ += "<a href=\"";
    appendEscaped(out_, link.href);
  }
  out_ += "\">";
  std::int64_t piece = from;
  for (std::int64_t p = from; p < to; ++p) {
    if (text_[static_cast<std::size_t>(p - base_)] != boundBlank) continue;
    emitPlain(piece, p);
    out_ += "&nbsp;";
    piece = p + 1;
  }
  emitPlain(piece, to);
  out_ += link.href.empty() ? "</span>" : "</a>";
}

}  // namespace

void appendEscaped(std::string& out, std::string_view utf8) {
  // Which bytes need a look: markup, controls and the lead byte of a C1
  // control; every other byte goes on as it is.
  static constexpr std::array<bool, 256> special = [] {
    std::array<bool, 256> table{};
    for (std::size_t c = 0; c < 0x20; ++c) table[c] = c != '\t' && c != '\n';
    for (const char c : std::string_view("&<>\"'\x7F\xC2"))
      table[static_cast<unsigned char>(c)] = true;
    return table;
  }();
  std::size_t plain = 0;
  for (std::size_t i = 0; i < utf8.size(); ++i) {
    const auto c = static_cast<unsigned char>(utf8[i]);
    if (!special[c]) continue;
    const char* reference = nullptr;
    switch (c) {
      case '&':
        reference = "&amp;";
        break;
      case '<':
        reference = "&lt;";
        break;
      case '>':
        reference = "&gt;";
        break;
      case '"':
        reference = "&quot;";
        break;
      case '\'':
        reference = "&#39;";
        break;
      default:
        break;
    }
    // C1 controls are C2 80 to C2 9F in UTF-8.
    const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                    static_cast<unsigned char>(utf8[i + 1]) < 0xA0;
    if (reference == nullptr && c == 0xC2 && !c1) continue;
    out.append(utf8.substr(plain, i - plain));
    out += reference != nullptr ? reference : "\xEF\xBF\xBD";
    if (c1) ++i;
    plain = i + 1;
  }
  out.append(utf8.substr(plain));
}

void appendTopicBody(std::string& out,
                     std::span<const THtmlParagraph> paragraphs,
                     std::span<const THtmlLink> links,
                     const TTextDecoder& decoder) {
  TBodyWriter writer(out, decoder);
  std::int64_t base = 0;
  std::int64_t linksEnd = 0;
  // Links come in text order, so each paragraph looks only at those that do
  // not end before it.
  std::size_t first = 0;
  for (const THtmlParagraph& paragraph : paragraphs) {
    // A link that runs on past the previous paragraph ends after base, so it is kept and offered
    // to this paragraph again.
    while (first < links.size() &&
           links[first].offset + links[first].span <= base)
      ++first;
    const std::int64_t end =
        base + static_cast<std::int64_t>(paragraph.text.size());
    std::size_t last = first;
    while (last < links.size() && links[last].offset < end) ++last;
    writer.paragraph(paragraph, base, links.subspan(first, last - first),
                     linksEnd);
    // Paragraph texts follow each other without a gap in link offsets; nothing is added for the
    // break between them.
    base = end;
  }
}

void appendInlineText(std::string& out, std::string_view text,
                      std::int64_t base, std::span<const THtmlLink> links,
                      const TTextDecoder& decoder) {
  TBodyWriter(out, decoder).inlineText(text, base, links);
}
