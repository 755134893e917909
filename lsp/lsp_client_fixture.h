#pragma once

#include <string>
#include <vector>

#include "lsp/language_server.h"

// A client of the server in the test's own process: requests give their
// response, notifications what the server sent meanwhile.
class TTestClient {
 public:
  TTestClient()
      : server([this](const json& message) { sent.push_back(message); }) {}

  // The whole response to the request.
  json respond(const std::string& method, const json& params = json::object()) {
    const int id = ++lastId;
    server.handle({{"jsonrpc", "2.0"},
                   {"id", id},
                   {"method", method},
                   {"params", params}});
    for (const json& message : sent)
      if (message.contains("id") && message["id"] == id) return message;
    return nullptr;
  }
  // The result of the request; null after an error.
  json ask(const std::string& method, const json& params = json::object()) {
    const json response = respond(method, params);
    return response.contains("result") ? response["result"] : json(nullptr);
  }
  void notify(const std::string& method, const json& params = json::object()) {
    server.handle({{"jsonrpc", "2.0"}, {"method", method}, {"params", params}});
  }

  void start(const json& initialize = {{"capabilities", json::object()}}) {
    ask("initialize", initialize);
    notify("initialized");
  }
  void open(const std::string& text,
            const std::string& uri = "file:///help/a.txt") {
    notify("textDocument/didOpen", {{"textDocument",
                                     {{"uri", uri},
                                      {"languageId", "koru"},
                                      {"version", 1},
                                      {"text", text}}}});
  }
  // An edit of the range, as the client counts it.
  void edit(int version, const json& range, const std::string& text,
            const std::string& uri = "file:///help/a.txt") {
    notify("textDocument/didChange",
           {{"textDocument", {{"uri", uri}, {"version", version}}},
            {"contentChanges",
             json::array({{{"range", range}, {"text", text}}})}});
  }
  // The diagnostics that the next publication of the document gives.
  json diagnostics(const std::string& uri = "file:///help/a.txt") {
    sent.clear();
    server.publishDue(TLanguageServer::TClock::now() + std::chrono::hours(1));
    for (const json& message : sent)
      if (message.value("method", "") == "textDocument/publishDiagnostics" &&
          message["params"]["uri"] == uri)
        return message["params"]["diagnostics"];
    return nullptr;
  }
  static json at(int line, int character,
                 const std::string& uri = "file:///help/a.txt") {
    return {{"textDocument", {{"uri", uri}}},
            {"position", {{"line", line}, {"character", character}}}};
  }
  static json range(int line, int from, int toLine, int to) {
    return {{"start", {{"line", line}, {"character", from}}},
            {"end", {{"line", toLine}, {"character", to}}}};
  }

  std::vector<json> sent;
  TLanguageServer server;
  int lastId = 0;
};
