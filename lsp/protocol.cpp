/*
 * Converts between the client's JSON and the server's types. Reading is strict and throws
 * TProtocolError with invalidParams; writing takes byte ranges through the document's toLsp, so
 * that positions leave in the client's units.
 */
#include "lsp/protocol.h"

#include "util/control_escape.h"

const json& field(const json& object, const char* name) {
  // operator[] on a const object must not meet a missing key, so this check has to come first.
  if (!object.is_object() || !object.contains(name))
    throw TProtocolError(rpcError::invalidParams,
                         std::string("missing field ") + name);
  return object[name];
}

TLspPosition positionOf(const json& position) {
  const json& line = field(position, "line");
  const json& character = field(position, "character");
  // Compared as long long before narrowing: 2147483648 is refused instead of wrapping to a
  // negative int.
  if (!line.is_number_integer() || !character.is_number_integer() ||
      line.get<long long>() < 0 || character.get<long long>() < 0 ||
      line.get<long long>() > INT32_MAX ||
      character.get<long long>() > INT32_MAX)
    throw TProtocolError(rpcError::invalidParams, "position out of range");
  return {line.get<int>(), character.get<int>()};
}

json positionJson(const TLspPosition& position) {
  return {{"line", position.line}, {"character", position.character}};
}

json rangeJson(const TLspDocument& document, const TByteRange& range) {
  return {{"start", positionJson(document.toLsp(range.start))},
          {"end", positionJson(document.toLsp(range.end))}};
}

json locationJson(const TLspDocument& document, const TByteRange& range) {
  return {{"uri", document.uri()}, {"range", rangeJson(document, range)}};
}

std::string shownText(const TSourceEncoding& encoding, std::string_view bytes) {
  return escapeControls(encoding.toUtf8(bytes), TStrayC1::escaped);
}

std::string serialized(const json& message) {
  // The indent of -1 keeps the whole text on one line.
  return message.dump(-1, ' ', false, json::error_handler_t::replace);
}
