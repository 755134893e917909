#pragma once

#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Name of the help file being written; shown in every diagnostic of the
// classic form. Set for each compile by its TCompilation.
extern thread_local std::string helpFileName;

// Number of the source line read last; kept by the source line reader.
// It counts each piece of a long line and is one low while a line is given
// back, which is what the classic form shows.
extern thread_local constinit std::int32_t lineNumber;

// How messages are written: the classic form on standard output, the
// form editors parse ("SOURCE:LINE:COLUMN: error: TEXT") on standard error,
// or one JSON document of them all (koru's own, or SARIF 2.1.0) on
// standard output. The forms but the classic also keep the places their
// notes point at.
enum class TDiagnosticsForm { classic, gnu, json, sarif };

// A place in the source that a message points at.
struct TSourcePlace {
  std::int32_t counter = 0;  // lineNumber at the place: the classic form
  std::int32_t line = 0;     // physical line from 1; 0 for no place
  std::int32_t column = 0;   // byte column from 1

  bool operator==(const TSourcePlace&) const = default;
};

// No place in the source (a file that cannot be opened, say); the classic
// form still shows the line counter as it stands.
TSourcePlace placeless();

enum class TSeverity { error, warning };

// A further place that a message names ("first defined here").
struct TDiagnosticNote {
  TSourcePlace place;
  std::string text;

  bool operator==(const TDiagnosticNote&) const = default;
};

// One message of a compile: what the command line prints, in parts.
struct TDiagnostic {
  TDiagnostic() = default;
  TDiagnostic(TSeverity aSeverity, std::string aText, TSourcePlace aPlace = {},
              std::vector<TDiagnosticNote> someNotes = {},
              std::string aSuggestion = {})
      : severity(aSeverity),
        text(std::move(aText)),
        place(aPlace),
        notes(std::move(someNotes)),
        suggestion(std::move(aSuggestion)) {}

  TSeverity severity = TSeverity::error;
  std::string text;  // as printed, without kind, file name or place
  TSourcePlace place;
  std::vector<TDiagnosticNote> notes;  // kept in the gnu form only
  // A name the text may have meant, which replaces the one at the place;
  // its definition is the first note.
  std::string suggestion;

  bool operator==(const TDiagnostic&) const = default;
};

// The exit status of a compile that an error in its input ends.
inline constexpr int errorStatus = 1;

// What ends a compile at an error: the status the program ends with and
// the message that says why. (The libraries' own endings, a collection
// error or damaged data, are TEndingErrors.)
class TCompileStop : public std::exception {
 public:
  TCompileStop(int aStatus, TDiagnostic aMessage)
      : status(aStatus), message(std::move(aMessage)) {}
  const char* what() const noexcept override { return message.text.c_str(); }

  int status;
  TDiagnostic message;
};

// Ends the compile with an "Error" message and exit status 1.
[[noreturn]] void reportError(std::string_view text);
[[noreturn]] void reportErrorAt(const TSourcePlace& place,
                                std::string_view text,
                                std::vector<TDiagnosticNote> notes = {});

// Ends the compile with "File NAME WHAT." in the classic form; the other
// forms give the system's reason for the errno value instead of the full
// stop ("File out.H cannot be created: No such file or directory").
[[noreturn]] void reportFileError(const std::string& name,
                                  std::string_view what, int reason);

// An error after which a check goes on with the rest of the line: ends a
// compile as reportErrorAt does, but returns in a check.
void reportErrorAndGoOn(const TSourcePlace& place, std::string_view text);

// Hands a "Warning" message to the compile and returns.
void reportWarning(std::string_view text);
void reportWarningAt(const TSourcePlace& place, std::string_view text,
                     std::vector<TDiagnosticNote> notes = {});
