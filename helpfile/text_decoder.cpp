/*
 * Turns help text bytes into Unicode characters, either as UTF-8 or through a single-byte code
 * page chosen by name at construction. next decodes one character and moves the caller's index on;
 * toUtf8 repeats it over a whole string and encodes the results with appendUtf8. A null page
 * stands for UTF-8 throughout.
 */
#include "helpfile/text_decoder.h"

#include <algorithm>
#include <stdexcept>

#include "helpfile/help_format.h"
#include "helpfile/topic_titles.h"
#include "util/utf8_sequence.h"

namespace {

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string lowered(std::string_view text) {
  std::string result(text);
  std::transform(result.begin(), result.end(), result.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return result;
}

// Compares exactly, so name must come in lowered. Aliases are parted by single blanks; at the last
// one blank is npos and substr takes all that is left.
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

// One UTF-8 sequence at `at`, or the replacement character for its first
// byte alone when the sequence is not valid.
char32_t nextUtf8(std::string_view bytes, std::size_t& at) {
  const TUtf8Sequence sequence = utf8SequenceAt(bytes, at);
  if (sequence.length == 0) {
    ++at;
    return TTextDecoder::replacement;
  }
  at += sequence.length;
  return sequence.character;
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

char32_t TTextDecoder::next(std::string_view bytes, std::size_t& at,
                            bool inReference) const {
  const auto byte = static_cast<unsigned char>(bytes[at]);
  // Inside a reference this byte stands for a blank and must be caught before decoding; elsewhere
  // it is decoded like any other byte.
  if (inReference && bytes[at] == boundBlank) {
    ++at;
    return ' ';
  }
  if (page == nullptr) return nextUtf8(bytes, at);
  ++at;
  // upper holds the characters for bytes from 0x80 on: byte 0x80 reads entry 0 and 0xFF entry 127.
  return byte < 0x80 ? byte : page->upper[byte - 0x80];
}

std::size_t TTextDecoder::length(std::string_view bytes) const {
  // In a code page one byte is one character, so nothing needs decoding.
  if (page != nullptr) return bytes.size();
  return utf8CharacterCount(bytes);
}

std::string TTextDecoder::toUtf8(std::string_view bytes) const {
  std::string out;
  out.reserve(bytes.size());
  // next moves at by one byte or more, even on invalid input, so the loop ends.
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
    // For U+20AC the three bytes are 0xE2, 0x82 and 0xAC: the top four bits, then two groups of
    // six.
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

char32_t TTextDecoder::shown(char32_t c) {
  // Tab and line feed pass as they are; other control characters, carriage return among them,
  // become the replacement character.
  if (c == '\t' || c == '\n') return c;
  if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) return replacement;
  return c;
}
