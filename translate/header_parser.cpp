#include "translate/header_parser.h"

#include "frontend/diagnostics.h"
#include "translate/wraparound_arithmetic.h"

std::int32_t contextCounter = 2;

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

void reportFault(THeaderFault fault) {
  if (const char* message = faultMessage(fault)) reportError(message);
}

// "." "TOPIC"
THeaderFault readHeaderStart(std::string_view line, int& position) {
  if (nextToken(line, position) != ".") return THeaderFault::notHeader;
  if (!isKeyword(nextToken(line, position))) return THeaderFault::keyword;
  return THeaderFault::none;
}

// name ["=" number]: the name, and `counter` moved, unless a fault stops it
// first.
THeaderFault readNameDefinition(std::string_view line, int& position,
                                std::int32_t& counter, std::string_view& name) {
  name = nextToken(line, position);
  if (name.empty()) return THeaderFault::definition;
  if (peekToken(line, position) == "=") {
    nextToken(line, position);
    std::string_view number = nextToken(line, position);
    if (!allDigits(number)) return THeaderFault::numeric;
    counter = decimalValue(number);
  } else {
    counter = wrappingAdd(counter, 1);
  }
  return THeaderFault::none;
}

// name-definition {"," name-definition}
THeaderFault readNameList(
    std::string_view line, int& position, std::int32_t& counter,
    const std::function<void(std::string_view, std::uint16_t)>& visit) {
  for (;;) {
    std::string_view name;
    const THeaderFault fault =
        readNameDefinition(line, position, counter, name);
    if (fault != THeaderFault::none) return fault;
    visit(name, static_cast<std::uint16_t>(counter));
    if (peekToken(line, position) != ",") return THeaderFault::none;
    nextToken(line, position);
  }
}

}  // namespace

TContextName::TContextName(std::string_view aName, std::uint16_t aContext)
    : name(aName), context(aContext) {}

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
    const std::function<void(std::string_view, std::uint16_t)>& visit) {
  int position = 0;
  const THeaderFault fault = readHeaderStart(line, position);
  if (fault != THeaderFault::none) return fault;
  return readNameList(line, position, counter, visit);
}

std::unique_ptr<TContextName> parseHeaderLine(std::string_view line) {
  int position = 0;
  const THeaderFault fault = readHeaderStart(line, position);
  if (fault == THeaderFault::notHeader) return nullptr;
  reportFault(fault);
  return parseNameList(line, position);
}

std::unique_ptr<TContextName> parseNameList(std::string_view line,
                                            int& position) {
  std::unique_ptr<TContextName> chain;
  reportFault(readNameList(line, position, contextCounter,
                           [&](std::string_view name, std::uint16_t context) {
                             auto definition =
                                 std::make_unique<TContextName>(name, context);
                             definition->nextName = std::move(chain);
                             chain = std::move(definition);
                           }));
  return chain;
}

std::unique_ptr<TContextName> parseNameDefinition(std::string_view line,
                                                  int& position) {
  std::string_view name;
  reportFault(readNameDefinition(line, position, contextCounter, name));
  return std::make_unique<TContextName>(
      name, static_cast<std::uint16_t>(contextCounter));
}
