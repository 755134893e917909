#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "helpfile/code_pages.h"

// Turns the 8-bit text of a help file into characters, as --encoding says:
// UTF-8 (the default), where each byte that does not belong to a valid
// sequence is one U+FFFD, or a single-byte code page by name.
class TTextDecoder {
 public:
  static constexpr char32_t replacement = 0xFFFD;

  // The decoder for the name (case does not matter): "utf-8" or one of
  // codePageNames(). Throws std::invalid_argument for an unknown name.
  explicit TTextDecoder(std::string_view name = "utf-8");

  // The encodings known, for messages and --help.
  static std::string encodingNames();

  // The character at `at` in the bytes; `at` moves past its bytes. Inside
  // a cross reference the bound blank is a blank.
  char32_t next(std::string_view bytes, std::size_t& at,
                bool inReference = false) const;
  // How many characters the bytes are.
  std::size_t length(std::string_view bytes) const;
  // The bytes as UTF-8.
  std::string toUtf8(std::string_view bytes) const;

  // The code page, or null for UTF-8.
  const TCodePage* codePage() const { return page; }

  // The character as UTF-8, appended.
  static void appendUtf8(char32_t c, std::string& out);
  // What a display shows for the character: control characters other than
  // tab and line feed show as U+FFFD, so that no byte of a file reaches a
  // terminal as a control sequence.
  static char32_t shown(char32_t c);

 private:
  const TCodePage* page = nullptr;  // null for UTF-8
};
