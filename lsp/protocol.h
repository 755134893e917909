#pragma once

#include <stdexcept>
#include <string>

#include <nlohmann/json.hpp>

#include "lsp/lsp_document.h"

using json = nlohmann::json;

// The error codes of JSON-RPC and the protocol.
namespace rpcError {
inline constexpr int parse = -32700;
inline constexpr int invalidRequest = -32600;
inline constexpr int methodNotFound = -32601;
inline constexpr int invalidParams = -32602;
inline constexpr int internal = -32603;
inline constexpr int serverNotInitialized = -32002;
inline constexpr int requestCancelled = -32800;
inline constexpr int requestFailed = -32803;
}  // namespace rpcError

// A request that gets an error response.
class TProtocolError : public std::runtime_error {
 public:
  TProtocolError(int aCode, const std::string& text)
      : std::runtime_error(text), code(aCode) {}
  int code;
};

// The field of an object, or an invalidParams error naming it.
const json& field(const json& object, const char* name);

TLspPosition positionOf(const json& position);
json positionJson(const TLspPosition& position);
json rangeJson(const TLspDocument& document, const TByteRange& range);
json locationJson(const TLspDocument& document, const TByteRange& range);

// Text of the source for the client: UTF-8, with the characters that a
// terminal or an editor would take as commands escaped.
std::string shownText(const TSourceEncoding& encoding, std::string_view bytes);

// The message as the stream carries it; text that is not UTF-8 is
// replaced rather than refused.
std::string serialized(const json& message);
