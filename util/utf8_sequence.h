#pragma once

#include <cstddef>
#include <string_view>

// One UTF-8 sequence of a byte string: its character and its length in
// bytes. The length is 0 when the bytes at the place do not begin a valid
// sequence (a stray continuation byte, an overlong form, a surrogate, past
// U+10FFFF, or cut short); the character is then 0.
struct TUtf8Sequence {
  char32_t character = 0;
  std::size_t length = 0;
};

// The sequence that begins at `at`, which must lie inside the bytes.
// Inline: the viewer decodes every character of a topic through it.
inline TUtf8Sequence utf8SequenceAt(std::string_view bytes, std::size_t at) {
  const auto lead = static_cast<unsigned char>(bytes[at]);
  if (lead < 0x80) return {lead, 1};
  std::size_t extra = 0;
  char32_t code = 0;
  char32_t least = 0;
  if (lead >= 0xC2 && lead <= 0xDF) {
    extra = 1, code = lead & 0x1F, least = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    extra = 2, code = lead & 0x0F, least = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    extra = 3, code = lead & 0x07, least = 0x10000;
  } else {
    return {};
  }
  if (bytes.size() - at <= extra) return {};
  for (std::size_t i = 1; i <= extra; ++i) {
    const auto b = static_cast<unsigned char>(bytes[at + i]);
    if ((b & 0xC0) != 0x80) return {};
    code = code << 6 | (b & 0x3F);
  }
  if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
    return {};
  return {code, extra + 1};
}
