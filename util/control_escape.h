#pragma once

#include <string>
#include <string_view>

// Text quoted from input (source lines, names, file names) may hold
// characters that a terminal takes as commands (ESC starts sequences that
// set the window title or the clipboard) or that reorder what follows on
// the line (bidirectional overrides). Every message and every line of text
// output that quotes input writes such characters in an escaped form, so
// that what the user sees is what the input holds:
//
//   C0 controls other than tab, and DEL   \x1B, \x7F
//   C1 controls U+0080 to U+009F          \u0085
//   bidi embeddings, overrides, isolates  \u202A to \u202E, \u2066 to \u2069
//
// Hex digits are upper case. A backslash of the input stays as it is: the
// form is for reading, not for parsing back. Forms that have an escape of
// their own (JSON) test characters with isEscapedCharacter and write them
// in theirs.

// True for the bidi embedding, override and isolate controls.
bool isBidiControl(char32_t c);

// True for every character of the table above.
bool isEscapedCharacter(char32_t c);

// Appends the escaped form of `c`: \xHH below U+0080, \uHHHH from there.
void appendEscape(char32_t c, std::string& out);

// How a byte from 0x80 to 0x9F that is not part of a valid UTF-8 sequence
// is written. Output that is not decoded keeps it: such bytes are letters
// in the DOS code pages (0x9A is a capital U with diaeresis in code page
// 437) and continuation bytes of UTF-8. Output whose bytes are meant as
// UTF-8 escapes it as \xHH, since an 8-bit terminal takes it as a C1
// control (0x9B starts a sequence as ESC [ does).
enum class TStrayC1 { kept, escaped };

// The bytes with every character of the table escaped. A C1 or bidi
// control counts only as a valid UTF-8 sequence; every other byte from
// 0x80 up is copied, but for the stray C1 bytes that `stray` escapes.
// Bytes with nothing to escape come back unchanged.
std::string escapeControls(std::string_view bytes,
                           TStrayC1 stray = TStrayC1::kept);
