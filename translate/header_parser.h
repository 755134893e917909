#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "containers/disposable.h"

// One name of a topic header with its context number. Deleting the first
// record of a chain deletes the whole chain.
class TContextName : public TDisposable {
 public:
  TContextName(std::string_view aName, std::uint16_t aContext);
  ~TContextName() override;

  std::string name;
  std::uint16_t context;
  std::unique_ptr<TContextName> nextName;
};

// The context number handed out or set last; the first automatic number is
// therefore 3.
extern std::int32_t contextCounter;

// The next token of `line` from `position`, which moves behind it: a run of
// word characters (ASCII letters, digits, '_'), or one other character that
// is not a blank (space, backspace), or the empty token at the end.
std::string_view nextToken(std::string_view line, int& position);

// True when every character of `token` is a decimal digit (so also when it
// is empty).
bool allDigits(std::string_view token);

// header: "." "TOPIC" name ["=" number] {"," name ["=" number]}
// The names of a header line, the last name first; null when the line does
// not begin with ".". A malformed header ends the process via reportError.
std::unique_ptr<TContextName> parseHeaderLine(std::string_view line);

// name-list: name-definition {"," name-definition}; the chain, last first.
std::unique_ptr<TContextName> parseNameList(std::string_view line,
                                            int& position);

// name-definition: name ["=" number]; sets contextCounter.
std::unique_ptr<TContextName> parseNameDefinition(std::string_view line,
                                                  int& position);
