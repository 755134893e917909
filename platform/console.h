#pragma once

// What readKeystroke gives back when standard input has ended.
constexpr int noKeystroke = -1;

// Reads one keystroke from standard input: its first byte, 0 to 255, or
// noKeystroke at end of input. On a terminal the key is taken at once,
// without Enter and without echo, the rest of a multi-byte key (an escape
// sequence) is discarded, and the terminal's modes are restored afterwards,
// also when an interrupt or hang-up ends the process while it waits.
// Otherwise one byte is read, so that scripts can pipe the answers in.
int readKeystroke();
