#include "translate/header_parser.h"

#include "translate/compilation.h"
#include "translate/diagnostics.h"
#include "translate/wraparound_arithmetic.h"

thread_local constinit std::int32_t contextCounter = 2;

namespace {

// The classification is ASCII only: bytes of 128 and above are not word
// characters, whatever the locale.
bool isWordChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

bool isBlank(char c) {
  return c == ' ' || c == '\b';
}

bool isKeyword(std::string_view token) {
  constexpr std::string_view keyword = "TOPIC";
  if (token.size() != keyword.size()) return false;
  for (std::size_t i = 0; i < token.size(); ++i) {
    char c = token[i];
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    if (c != keyword[i]) return false;
  }
  return true;
}

// The decimal value of a digit token; values above 2147483647 are taken as
// 2147483647 and the empty token as 0.
std::int32_t decimalValue(std::string_view digits) {
  constexpr std::int64_t largest = 2147483647;
  std::int64_t value = 0;
  for (char c : digits) {
    value = value * 10 + (c - '0');
    if (value > largest) return static_cast<std::int32_t>(largest);
  }
  return static_cast<std::int32_t>(value);
}

// The token that would come next, without moving past it.
std::string_view peekToken(std::string_view line, int position) {
  return nextToken(line, position);
}

// The index in the line of a token that nextToken gave, `position` being
// where it left off; the empty token at the end stands at the end.
int indexOfToken(std::string_view line, std::string_view token, int position) {
  if (token.data() != nullptr)
    return static_cast<int>(token.data() - line.data());
  const int length = static_cast<int>(line.size());
  return position < length ? position : length;
}

// Reports a fault at the index of the token it found.
void reportFault(THeaderFault fault, int at) {
  if (const char* message = faultMessage(fault))
    reportErrorAt(placeInLine(at), message);
}

// A name definition as read: the name, where it and its number stand in the
// line, and the counter's whole value after it.
struct TNameRead {
  std::string_view name;
  int nameAt = 0;
  int numberAt = -1;  // none: the number was counted
  std::int32_t counter = 0;
};

// "." "TOPIC"; `at` is where a fault lies.
THeaderFault readHeaderStart(std::string_view line, int& position, int& at) {
  if (nextToken(line, position) != ".") return THeaderFault::notHeader;
  const std::string_view keyword = nextToken(line, position);
  at = indexOfToken(line, keyword, position);
  if (!isKeyword(keyword)) return THeaderFault::keyword;
  return THeaderFault::none;
}

// name ["=" number]: the name, and `counter` moved, unless a fault stops it
// first.
THeaderFault readNameDefinition(std::string_view line, int& position,
                                std::int32_t& counter, TNameRead& read,
                                int& at) {
  read.name = nextToken(line, position);
  read.nameAt = at = indexOfToken(line, read.name, position);
  if (read.name.empty()) return THeaderFault::definition;
  if (peekToken(line, position) == "=") {
    nextToken(line, position);
    std::string_view number = nextToken(line, position);
    read.numberAt = at = indexOfToken(line, number, position);
    if (!allDigits(number)) return THeaderFault::numeric;
    counter = decimalValue(number);
  } else {
    counter = wrappingAdd(counter, 1);
  }
  read.counter = counter;
  return THeaderFault::none;
}

// name-definition {"," name-definition}
THeaderFault readNameList(std::string_view line, int& position,
                          std::int32_t& counter,
                          const std::function<void(const TNameRead&)>& visit,
                          int& at) {
  for (;;) {
    TNameRead read;
    const THeaderFault fault =
        readNameDefinition(line, position, counter, read, at);
    if (fault != THeaderFault::none) return fault;
    visit(read);
    if (peekToken(line, position) != ",") return THeaderFault::none;
    nextToken(line, position);
  }
}

// The record of a name read by the compilation. The header parser keeps the
// low 16 bits of a context number; a larger number is accepted and said so.
std::unique_ptr<TContextName> nameRecord(const TNameRead& read) {
  if (read.counter > 0xFFFF)
    reportWarningAt(
        placeInLine(read.numberAt >= 0 ? read.numberAt : read.nameAt),
        "Context number " + std::to_string(read.counter) + " is taken as " +
            std::to_string(read.counter & 0xFFFF));
  return std::make_unique<TContextName>(
      read.name, static_cast<std::uint16_t>(read.counter),
      placeInLine(read.nameAt));
}

}  // namespace

const char* faultMessage(THeaderFault fault) {
  switch (fault) {
    case THeaderFault::keyword:
      return "TOPIC expected";
    case THeaderFault::definition:
      return "Expected topic definition";
    case THeaderFault::numeric:
      return "Expected numeric";
    default:
      return nullptr;
  }
}

TContextName::TContextName(std::string_view aName, std::uint16_t aContext,
                           const TSourcePlace& aPlace)
    : name(aName), context(aContext), place(aPlace) {}

TContextName::~TContextName() {
  // Unlinks the chain one record at a time instead of recursing.
  while (nextName) nextName = std::move(nextName->nextName);
}

std::string_view nextToken(std::string_view line, int& position) {
  const int length = static_cast<int>(line.size());
  while (position < length && isBlank(line[static_cast<std::size_t>(position)]))
    ++position;
  if (position > length) return {};
  const int start = position++;
  if (start == length) return {};
  if (isWordChar(line[static_cast<std::size_t>(start)])) {
    while (position < length &&
           isWordChar(line[static_cast<std::size_t>(position)]))
      ++position;
  }
  return line.substr(static_cast<std::size_t>(start),
                     static_cast<std::size_t>(position - start));
}

bool allDigits(std::string_view token) {
  for (char c : token)
    if (c < '0' || c > '9') return false;
  return true;
}

THeaderFault scanHeaderLine(
    std::string_view line, std::int32_t& counter,
    const std::function<void(std::string_view, std::uint16_t, bool)>& visit) {
  int position = 0;
  int at = 0;
  const THeaderFault fault = readHeaderStart(line, position, at);
  if (fault != THeaderFault::none) return fault;
  return readNameList(
      line, position, counter,
      [&](const TNameRead& read) {
        visit(read.name, static_cast<std::uint16_t>(read.counter),
              read.numberAt >= 0);
      },
      at);
}

std::unique_ptr<TContextName> parseHeaderLine(std::string_view line) {
  int position = 0;
  int at = 0;
  const THeaderFault fault = readHeaderStart(line, position, at);
  if (fault == THeaderFault::notHeader) return nullptr;
  reportFault(fault, at);
  return parseNameList(line, position);
}

std::unique_ptr<TContextName> parseNameList(std::string_view line,
                                            int& position) {
  std::unique_ptr<TContextName> chain;
  int at = 0;
  const THeaderFault fault = readNameList(
      line, position, contextCounter,
      [&](const TNameRead& read) {
        auto definition = nameRecord(read);
        definition->nextName = std::move(chain);
        chain = std::move(definition);
      },
      at);
  reportFault(fault, at);
  const std::string_view next = peekToken(line, position);
  if (!next.empty())
    reportWarningAt(placeInLine(indexOfToken(line, next, position)),
                    extraTextWarning);
  return chain;
}

std::unique_ptr<TContextName> parseNameDefinition(std::string_view line,
                                                  int& position) {
  TNameRead read;
  int at = 0;
  const THeaderFault fault =
      readNameDefinition(line, position, contextCounter, read, at);
  reportFault(fault, at);
  return nameRecord(read);
}
