#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Name of the help file being written; shown in every diagnostic of the
// classic form. Empty until the front end has derived it.
extern std::string helpFileName;

// Number of the source line read last; kept by the source line reader.
// It counts each piece of a long line and is one low while a line is given
// back, which is what the classic form shows.
extern std::int32_t lineNumber;

// How messages are written: the classic form on standard output, or the
// form editors parse ("SOURCE:LINE:COLUMN: error: TEXT") on standard error.
enum class TDiagnosticsForm { classic, gnu };
extern TDiagnosticsForm diagnosticsForm;

// The source's name as given on the command line; the gnu form begins each
// message with it.
extern std::string sourceFileName;

// Where the text in the line buffer lies in the source: its physical line
// (from 1; 0 before the first read) and the byte column at which it starts
// (from 0; above 0 for the later pieces of a long line). Kept by the source
// line reader.
extern std::int32_t sourceLine;
extern std::int32_t sourceColumn;

// A place in the source that a message points at.
struct TSourcePlace {
  std::int32_t counter = 0;  // lineNumber at the place: the classic form
  std::int32_t line = 0;     // physical line from 1; 0 for no place
  std::int32_t column = 0;   // byte column from 1
};

// The place of the byte at `index` of the line buffer.
TSourcePlace placeInLine(std::int32_t index);

// No place in the source (a file that cannot be opened, say); the classic
// form still shows the line counter as it stands.
TSourcePlace placeless();

// Called before each message line is written, when set: the front end
// settles the output it hands to the system in the background, so that a
// refused write is told before anything the run did after it.
extern void (*beforeMessage)();

// Writes one message line. Classic, on standard output:
//   "<kind>: <helpFileName>(<counter>): <text>"  when counter > 0,
//   "<kind>: <helpFileName> <text>"              otherwise.
// Gnu, on standard error, with the kind in lower case:
//   "<sourceFileName>:<line>:<column>: <kind>: <text>"  at a place,
//   "koru: <kind>: <text>"                              otherwise.
void emitMessageAt(std::string_view kind, const TSourcePlace& place,
                   std::string_view text);

// emitMessageAt at the start of the line read last.
void emitMessage(std::string_view kind, std::string_view text);

// Writes an "Error" message and ends the process with exit status 1.
[[noreturn]] void reportError(std::string_view text);
[[noreturn]] void reportErrorAt(const TSourcePlace& place,
                                std::string_view text);

// Writes a "Warning" message and returns.
void reportWarning(std::string_view text);
void reportWarningAt(const TSourcePlace& place, std::string_view text);

// In the gnu form, a "note" line that adds a place to the message before
// it; the classic form has none.
void reportNote(const TSourcePlace& place, std::string_view text);
