#include "util/control_escape.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(EscapeControls, EscapesWhatSteersATerminalAndKeepsTheRest) {
  const struct {
    std::string bytes;
    std::string kept;     // stray C1 bytes kept
    std::string escaped;  // stray C1 bytes escaped
  } cases[] = {
      // Clean text: ASCII with a tab, UTF-8 letters and punctuation whose
      // continuation bytes lie in 0x80-0x9F, the replacement character.
      {"Topic\tname", "Topic\tname", "Topic\tname"},
      {"\xE2\x80\x9C"
       "caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x93 \xEF\xBF\xBD",
       "\xE2\x80\x9C"
       "caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x93 \xEF\xBF\xBD",
       "\xE2\x80\x9C"
       "caf\xC3\xA9\xE2\x80\x9D \xE2\x80\x93 \xEF\xBF\xBD"},
      // A code page 437 name: 0x9A and 0x81 are letters there, 0xE1 a
      // stray lead byte.
      {"\x9A"
       "bersicht f\x81r Stra\xE1"
       "e",
       "\x9A"
       "bersicht f\x81r Stra\xE1"
       "e",
       "\\x9Abersicht f\\x81r Stra\xE1"
       "e"},
      // C0 controls, line feed among them, and DEL.
      {"{x:\x1B]52;c;cm0gLXJmIH4K\x07}", "{x:\\x1B]52;c;cm0gLXJmIH4K\\x07}",
       "{x:\\x1B]52;c;cm0gLXJmIH4K\\x07}"},
      {std::string("\0\n\r\x1F\x7F", 5), "\\x00\\x0A\\x0D\\x1F\\x7F",
       "\\x00\\x0A\\x0D\\x1F\\x7F"},
      // C1 controls as UTF-8, first and last.
      {"a\xC2\x80z\xC2\x9F", "a\\u0080z\\u009F", "a\\u0080z\\u009F"},
      // A stray 0x9B (CSI on an 8-bit terminal).
      {"\x9B"
       "31m",
       "\x9B"
       "31m",
       "\\x9B31m"},
      // The bidi controls and their neighbours, which stay.
      {"\xE2\x80\xA9\xE2\x80\xAA\xE2\x80\xAE\xE2\x80\xAF",
       "\xE2\x80\xA9\\u202A\\u202E\xE2\x80\xAF",
       "\xE2\x80\xA9\\u202A\\u202E\xE2\x80\xAF"},
      {"\xE2\x81\xA5\xE2\x81\xA6\xE2\x81\xA9\xE2\x81\xAA",
       "\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA",
       "\xE2\x81\xA5\\u2066\\u2069\xE2\x81\xAA"},
      // A sequence cut short at the end: its bytes are stray.
      {"x\xE2\x80", "x\xE2\x80", "x\xE2\\x80"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeControls(c.bytes), c.kept) << c.bytes;
    EXPECT_EQ(escapeControls(c.bytes, TStrayC1::escaped), c.escaped) << c.bytes;
  }
}

}  // namespace
