#pragma once

#include <string>
#include <string_view>
#include <unordered_map>

#include "helpfile/text_decoder.h"

// How positions count the characters of a line: the protocol's UTF-16 code
// units, or UTF-8 bytes when the client chose them.
enum class TPositionUnit { utf16, utf8 };

// The encoding a help source is compiled in: UTF-8 or one of the viewer's
// code pages. The editor holds text; the compiler's limits count the
// file's bytes, so the text is encoded before it is compiled, and the
// positions of the bytes are counted back in the editor's characters.
class TSourceEncoding {
 public:
  // Throws std::invalid_argument for a name the viewer does not know.
  explicit TSourceEncoding(std::string_view name = "utf-8");

  // The UTF-8 text in the encoding. False when a character has no byte in
  // it (it becomes "?"), or the text holds U+FFFD, which stands for bytes
  // an editor could not read.
  bool encode(std::string_view text, std::string& bytes) const;
  // Whether the text is its own bytes: UTF-8 without U+FFFD, in UTF-8.
  bool keepsAsItIs(std::string_view text) const;
  // The bytes as UTF-8, a byte that is no character being U+FFFD.
  std::string toUtf8(std::string_view bytes) const {
    return decoder_.toUtf8(bytes);
  }
  // How many units the first `column` bytes of the line are.
  int unitsBefore(std::string_view line, int column, TPositionUnit unit) const;
  // The byte column at which the character `units` units into the line
  // begins; the line's length past its end.
  int columnAt(std::string_view line, int units, TPositionUnit unit) const;

 private:
  int unitsOf(char32_t c, TPositionUnit unit) const;

  TTextDecoder decoder_;
  std::unordered_map<char32_t, char> bytes_;  // of the code page's upper half
};
