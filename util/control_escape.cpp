/*
 * Rewrites control characters in quoted text as visible escapes. escapeControls() walks the bytes
 * one UTF-8 sequence at a time, tests each decoded character with isEscapedCharacter() and copies
 * or escapes it whole; bytes that do not decode are handled singly.
 */
#include "util/control_escape.h"

#include "util/utf8_sequence.h"

namespace {

void appendHex(const char* prefix, char32_t c, int digits, std::string& out) {
  constexpr char hex[] = "0123456789ABCDEF";
  out += prefix;
  // The highest digit comes first: for U+202E with 4 digits, the shifts 12, 8, 4 and 0 give 202E.
  for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
    out += hex[c >> shift & 0xF];
}

}  // namespace

bool isBidiControl(char32_t c) {
  return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isEscapedCharacter(char32_t c) {
  return (c < 0x20 && c != '\t') || (c >= 0x7F && c <= 0x9F) ||
         isBidiControl(c);
}

void appendEscape(char32_t c, std::string& out) {
  if (c < 0x80)
    appendHex("\\x", c, 2, out);
  else
    appendHex("\\u", c, 4, out);
}

std::string escapeControls(std::string_view bytes, TStrayC1 stray) {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    // Whole sequences are stepped over, so that a continuation byte is
    // never taken for a stray one.
    const TUtf8Sequence sequence = utf8SequenceAt(bytes, at);
    if (sequence.length == 0) {
      const auto b = static_cast<unsigned char>(bytes[at]);
      // ASCII bytes always decode, so b is at least 0x80 here and one bound is enough.
      if (stray == TStrayC1::escaped && b <= 0x9F)
        appendHex("\\x", b, 2, out);
      else
        out += static_cast<char>(b);
      ++at;
      continue;
    }
    if (isEscapedCharacter(sequence.character))
      appendEscape(sequence.character, out);
    else
      out.append(bytes, at, sequence.length);
    at += sequence.length;
  }
  return out;
}
