#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Name of the help file being written; shown in every diagnostic. Empty until
// the front end has derived it.
extern std::string helpFileName;

// Number of the source line read last; kept by the source line reader.
extern std::int32_t lineNumber;

// Writes one message line to standard output:
//   "<kind>: <helpFileName>(<lineNumber>): <text>"  when lineNumber > 0,
//   "<kind>: <helpFileName> <text>"                 otherwise.
void emitMessage(std::string_view kind, std::string_view text);

// Writes an "Error" message and ends the process with exit status 1.
[[noreturn]] void reportError(std::string_view text);

// Writes a "Warning" message and returns.
void reportWarning(std::string_view text);
