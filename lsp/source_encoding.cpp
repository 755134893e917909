/*
 * Converts an editor's UTF-8 text into the bytes of a help source and counts byte columns in the
 * editor's units. The constructor inverts the decoder's code page into a map in which encode looks
 * characters up; without a code page the bytes pass through unchanged. unitsBefore and columnAt
 * walk a line with the same decoder and undo each other at character boundaries within the line.
 */
#include "lsp/source_encoding.h"

#include "util/utf8_sequence.h"

TSourceEncoding::TSourceEncoding(std::string_view name) : decoder_(name) {
  if (const TCodePage* page = decoder_.codePage()) {
    // The lower half needs no map, as encode copies characters below 0x80. Where two bytes decode
    // to one character, emplace keeps the lower byte.
    for (int i = 0; i < 128; ++i)
      if (page->upper[i] != TTextDecoder::replacement)
        bytes_.emplace(page->upper[i], static_cast<char>(0x80 + i));
  }
}

bool TSourceEncoding::keepsAsItIs(std::string_view text) const {
  if (decoder_.codePage() != nullptr) return false;
  for (std::size_t at = 0; at < text.size();) {
    const TUtf8Sequence sequence = utf8SequenceAt(text, at);
    if (sequence.length == 0 || sequence.character == TTextDecoder::replacement)
      return false;
    at += sequence.length;
  }
  return true;
}

bool TSourceEncoding::encode(std::string_view text, std::string& bytes) const {
  bool whole = true;
  bytes.clear();
  bytes.reserve(text.size());
  for (std::size_t at = 0; at < text.size();) {
    const TUtf8Sequence sequence = utf8SequenceAt(text, at);
    // A malformed byte is taken alone, so the loop still advances; UTF-8 output copies it, a code
    // page turns it into "?".
    const std::size_t length = sequence.length == 0 ? 1 : sequence.length;
    const char32_t c =
        sequence.length == 0 ? TTextDecoder::replacement : sequence.character;
    if (c == TTextDecoder::replacement) whole = false;
    if (decoder_.codePage() == nullptr || c < 0x80) {
      bytes.append(text.substr(at, length));
    } else if (const auto found = bytes_.find(c); found != bytes_.end()) {
      bytes += found->second;
    } else {
      bytes += '?';
      whole = false;
    }
    at += length;
  }
  return whole;
}

int TSourceEncoding::unitsOf(char32_t c, TPositionUnit unit) const {
  if (unit == TPositionUnit::utf16) return c >= 0x10000 ? 2 : 1;
  return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4;
}

int TSourceEncoding::unitsBefore(std::string_view line, int column,
                                 TPositionUnit unit) const {
  int units = 0;
  const std::size_t end =
      column < 0 ? 0 : std::min(line.size(), static_cast<std::size_t>(column));
  // A column inside a character counts that character whole: column 1 in a two-byte UTF-8
  // character gives one UTF-16 unit.
  for (std::size_t at = 0; at < end;)
    units += unitsOf(decoder_.next(line, at), unit);
  // Bytes past the line's end (its line end) count one each.
  return units + (column > static_cast<int>(line.size())
                      ? column - static_cast<int>(line.size())
                      : 0);
}

int TSourceEncoding::columnAt(std::string_view line, int units,
                              TPositionUnit unit) const {
  std::size_t at = 0;
  for (int counted = 0; at < line.size();) {
    std::size_t next = at;
    counted += unitsOf(decoder_.next(line, next), unit);
    // Units that end inside a character give its first byte, so unit 1 of a surrogate pair gives
    // the pair's start.
    if (counted > units) break;
    at = next;
  }
  return static_cast<int>(at);
}
