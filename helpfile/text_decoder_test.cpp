/*
 * Checks how TTextDecoder turns bytes into characters, in UTF-8 and in several single-byte code
 * pages. The decoding tests compare the UTF-8 that toUtf8() gives back, while the bound blank and
 * the control characters are checked on next() and shown() directly. The tests build their own
 * decoders and share no state.
 */
#include "helpfile/text_decoder.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace {

TEST(TextDecoder, Utf8KeepsValidSequencesAndReplacesEachBadByte) {
  const TTextDecoder utf8;
  // Literals are split after \xFF where a b follows, because a hex escape takes in the hex digits
  // after it and would read \xFFb as one number.
  const struct {
    std::string bytes;
    std::string text;
  } cases[] = {
      {"plain", "plain"},
      {"\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
      {"\xE2\x82\xAC \xF0\x9F\x98\x80", "\xE2\x82\xAC \xF0\x9F\x98\x80"},
      {"a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      // Cut short, overlong, surrogate, past U+10FFFF: one U+FFFD per byte.
      {"\xC3", "\xEF\xBF\xBD"},
      {"\xE2\x82", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xC0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
      {"\x80x", "\xEF\xBF\xBDx"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(utf8.toUtf8(c.bytes), c.text) << c.bytes;
}

TEST(TextDecoder, CodePagesByName) {
  EXPECT_EQ(TTextDecoder("cp437").toUtf8("\x82\xC4\xDB"),
            "\xC3\xA9\xE2\x94\x80\xE2\x96\x88");
  EXPECT_EQ(TTextDecoder("CP850").toUtf8("\x82"), "\xC3\xA9");
  // Windows-1252 has the euro sign at 0x80 and no character at 0x81, which therefore becomes
  // U+FFFD.
  EXPECT_EQ(TTextDecoder("windows-1252").toUtf8("\x80\x81"),
            "\xE2\x82\xAC\xEF\xBF\xBD");
  EXPECT_EQ(TTextDecoder("Latin1").toUtf8("\xE9\xFF"), "\xC3\xA9\xC3\xBF");
  // Latin-1 has the currency sign at 0xA4, so the euro sign here tells the two pages apart.
  EXPECT_EQ(TTextDecoder("iso-8859-15").toUtf8("\xA4"), "\xE2\x82\xAC");
  EXPECT_EQ(TTextDecoder("UTF8").toUtf8("\xC3\xA9"), "\xC3\xA9");
  EXPECT_THROW(TTextDecoder("ebcdic"), std::invalid_argument);
}

TEST(TextDecoder, TheBoundBlankOfAReferenceIsABlank) {
  for (const char* name : {"utf-8", "cp437", "latin1"}) {
    const TTextDecoder decoder(name);
    const std::string bytes =
        "a\xFF"
        "b";
    std::size_t at = 1;
    EXPECT_EQ(decoder.next(bytes, at, true), U' ') << name;
    EXPECT_EQ(at, 2u);
    // The first call moved `at` from 1 to 2, so it is set back to read the same byte without the
    // flag.
    at = 1;
    EXPECT_NE(decoder.next(bytes, at, false), U' ') << name;
  }
}

TEST(TextDecoder, ControlCharactersAreNotShown) {
  EXPECT_EQ(TTextDecoder::shown(U'\t'), U'\t');
  EXPECT_EQ(TTextDecoder::shown(U'\n'), U'\n');
  // U+009B is a control character above 0x7F, the one-character form of ESC and [, so checking
  // below 0x80 would not be enough.
  for (char32_t c : {U'\x1B', U'\r', U'\0', U'\x7F', U'\x9B'}) {
    EXPECT_EQ(TTextDecoder::shown(c), TTextDecoder::replacement);
  }
  EXPECT_EQ(TTextDecoder::shown(U'\xE9'), U'\xE9');
}

}  // namespace
