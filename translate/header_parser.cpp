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

std::unique_ptr<TContextName> parseHeaderLine(std::string_view line) {
  int position = 0;
  if (nextToken(line, position) != ".") return nullptr;
  if (!isKeyword(nextToken(line, position))) reportError("TOPIC expected");
  return parseNameList(line, position);
}

std::unique_ptr<TContextName> parseNameList(std::string_view line,
                                            int& position) {
  std::unique_ptr<TContextName> chain;
  for (;;) {
    std::unique_ptr<TContextName> definition =
        parseNameDefinition(line, position);
    definition->nextName = std::move(chain);
    chain = std::move(definition);
    if (peekToken(line, position) != ",") return chain;
    nextToken(line, position);
  }
}

std::unique_ptr<TContextName> parseNameDefinition(std::string_view line,
                                                  int& position) {
  std::string_view name = nextToken(line, position);
  if (name.empty()) reportError("Expected topic definition");
  if (peekToken(line, position) == "=") {
    nextToken(line, position);
    std::string_view number = nextToken(line, position);
    if (!allDigits(number)) reportError("Expected numeric");
    contextCounter = decimalValue(number);
  } else {
    contextCounter = wrappingAdd(contextCounter, 1);
  }
  return std::make_unique<TContextName>(
      name, static_cast<std::uint16_t>(contextCounter));
}
