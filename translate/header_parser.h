#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "containers/disposable.h"
#include "translate/diagnostics.h"

// One name of a topic header with its context number. Deleting the first
// record of a chain deletes the whole chain.
class TContextName : public TDisposable {
 public:
  TContextName(std::string_view aName, std::uint16_t aContext,
               const TSourcePlace& aPlace = {});
  ~TContextName() override;

  std::string name;
  std::uint16_t context;
  TSourcePlace place;  // of the name in the header
  std::unique_ptr<TContextName> nextName;
};

// The context number handed out or set last; the first automatic number is
// therefore 3.
extern thread_local constinit std::int32_t contextCounter;

// The next token of `line` from `position`, which moves behind it: a run of
// word characters (ASCII letters, digits, '_'), or one other character that
// is not a blank (space, backspace), or the empty token at the end.
std::string_view nextToken(std::string_view line, int& position);

// True when every character of `token` is a decimal digit (so also when it
// is empty).
bool allDigits(std::string_view token);

// The warning for what follows the names of a header and is ignored.
inline constexpr char extraTextWarning[] =
    "Text after the topic names is ignored";

// header: "." "TOPIC" name ["=" number] {"," name ["=" number]}
// The names of a header line, the last name first; null when the line does
// not begin with ".". A malformed header ends the compile (reportError).
std::unique_ptr<TContextName> parseHeaderLine(std::string_view line);

// What stops the parsing of a header line.
enum class THeaderFault {
  none,        // a header; every name was taken
  notHeader,   // the line does not begin with "."
  keyword,     // "TOPIC expected"
  definition,  // "Expected topic definition"
  numeric,     // "Expected numeric"
};

// The message that reports a fault; null for none and notHeader.
const char* faultMessage(THeaderFault fault);

// Takes the names of a header line as parseHeaderLine does, without
// reporting anything: calls `visit` with each name, its context number and
// whether the line gives the number ("=" number) rather than counting it,
// in the order of the line, and moves `counter` as contextCounter would
// move; returns what stopped it.
THeaderFault scanHeaderLine(
    std::string_view line, std::int32_t& counter,
    const std::function<void(std::string_view, std::uint16_t, bool)>& visit);

// name-list: name-definition {"," name-definition}; the chain, last first.
// Text after the list gets a warning.
std::unique_ptr<TContextName> parseNameList(std::string_view line,
                                            int& position);

// name-definition: name ["=" number]; sets contextCounter. A number above
// 65535, given or counted, is taken modulo 65536 with a warning.
std::unique_ptr<TContextName> parseNameDefinition(std::string_view line,
                                                  int& position);
