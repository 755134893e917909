/*
 * Turns text bytes into Unicode code points and UTF-8, reading them as UTF-8 or through a code
 * page table. The constructor settles the encoding once; a null page stands for UTF-8. next()
 * decodes one character and moves the caller's offset on, and toUtf8() repeats that to the end,
 * handing each result to appendUtf8(). Bytes that are not valid UTF-8 become the replacement
 * character instead of an error.
 */
#include "viewer/text_decoder.h"

#include <algorithm>
#include <stdexcept>

#include "helpfile/help_format.h"

namespace {

std::string lowered(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return result;
}

// Compares exactly, so the name must already be in lower case. Aliases are one string split at
// single blanks; the last has no blank after it, so substr takes the whole rest and the loop ends
// there.
bool namesPage(const TCodePage& page, const std::string& name) {
  if (name == page.name) return true;
  std::string_view aliases = page.aliases;
  while (!aliases.empty()) {
    const std::size_t blank = aliases.find(' ');
    if (aliases.substr(0, blank) == name) return true;
    if (blank == std::string_view::npos) break;
    aliases.remove_prefix(blank + 1);
  }
  return false;
}

bool isContinuation(unsigned char b) {
  return (b & 0xC0) == 0x80;
}

// One UTF-8 sequence at `at`, or the replacement character for its first
// byte alone when the sequence is not valid (overlong, a surrogate, past
// U+10FFFF, or cut short).
char32_t nextUtf8(std::string_view bytes, std::size_t& at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) {
    ++at;
    return lead;
  }
  int extra = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, code = lead & 0x07, least = 0x10000;
  } else {
    ++at;
    return TTextDecoder::replacement;
  }
  // The remaining count includes the lead byte, so it must exceed extra: E2 82 at the end has 2
  // left but needs 3.
  if (bytes.size() - at <= static_cast<std::size_t>(extra)) {
    ++at;
    return TTextDecoder::replacement;
  }
  for (int i = 1; i <= extra; ++i) {
    const auto b =
        static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
    if (!isContinuation(b)) {
      // Skips the lead byte alone, so that the byte that broke the sequence is decoded afresh: E2
      // 41 gives a replacement, then A.
      ++at;
      return TTextDecoder::replacement;
    }
    code = code << 6 | (b & 0x3F);
  }
  // E0 80 80 gives 0, below 0x800; ED A0 80 gives the surrogate D800; F4 90 80 80 gives 0x110000.
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
    ++at;
    return TTextDecoder::replacement;
  }
  at += static_cast<std::size_t>(extra) + 1;
  return code;
}

}  // namespace

TTextDecoder::TTextDecoder(std::string_view name) {
  const std::string key = lowered(name);
  if (key == "utf-8" || key == "utf8") return;
  for (std::size_t i = 0; i < codePageCount; ++i) {
    if (namesPage(codePages[i], key)) {
      page = &codePages[i];
      return;
    }
  }
  throw std::invalid_argument("unknown encoding " + std::string(name) +
                              " (known: " + encodingNames() + ")");
}

std::string TTextDecoder::encodingNames() {
  std::string names = "utf-8";
  for (std::size_t i = 0; i < codePageCount; ++i) {
    names += ", ";
    names += codePages[i].name;
  }
  return names;
}

// The offset must lie inside the bytes on entry. It grows by at least one on every path, which is
// what ends the loop in toUtf8().
char32_t TTextDecoder::next(std::string_view bytes, std::size_t& at,
                            bool inReference) const {
  const auto byte = static_cast<unsigned char>(bytes[at]);
  if (inReference && bytes[at] == boundBlank) {
    ++at;
    return ' ';
  }
  if (page == nullptr) return nextUtf8(bytes, at);
  ++at;
  return byte < 0x80 ? byte : page->upper[byte - 0x80];
}

std::string TTextDecoder::toUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) appendUtf8(next(bytes, at), out);
  return out;
}

void TTextDecoder::appendUtf8(char32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | c >> 6);
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    out += static_cast<char>(0xE0 | c >> 12);
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | c >> 18);
    out += static_cast<char>(0x80 | (c >> 12 & 0x3F));
    out += static_cast<char>(0x80 | (c >> 6 & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

// Tab and line feed pass; a terminal could act on the other control characters if they were
// written raw.
char32_t TTextDecoder::shown(char32_t c) {
  if (c == '\t' || c == '\n') return c;
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return replacement;
  return c;
}
