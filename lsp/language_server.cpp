/*
 * Takes JSON-RPC messages one at a time, keeps the open documents and sends answers and
 * diagnostics through one callback. Requests are answered with a result or an error, while
 * notifications change state. An edit rebuilds its document at once but only sets a time for the
 * check, which runs when publishDue is called with a time that has reached it; nextDue tells the
 * earliest. initialize has to come first, since it fixes the unit in which positions count, and
 * after shutdown only the exit notification still has an effect.
 */
#include "lsp/language_server.h"

#include <set>
#include <utility>

#include "koru_version.h"
#include "lsp/document_compile.h"
#include "lsp/features.h"

namespace {

constexpr int syncIncremental = 2;
constexpr int messageError = 1;

// The client has to be told the chosen unit, as both sides must count columns alike; utf-16 is the
// protocol's default.
json capabilities(TPositionUnit unit) {
  return {
      {"positionEncoding", unit == TPositionUnit::utf8 ? "utf-8" : "utf-16"},
      {"textDocumentSync", {{"openClose", true}, {"change", syncIncremental}}},
      {"definitionProvider", true},
      {"referencesProvider", true},
      {"documentHighlightProvider", true},
      {"documentSymbolProvider", true},
      {"workspaceSymbolProvider", true},
      {"renameProvider", {{"prepareProvider", true}}},
      {"hoverProvider", true},
      {"completionProvider", {{"triggerCharacters", {"{", ":"}}}},
      {"inlayHintProvider", true},
      {"codeActionProvider",
       {{"codeActionKinds", {"quickfix", "refactor.rewrite"}}}},
      {"foldingRangeProvider", true},
      {"semanticTokensProvider",
       {{"legend", semanticTokensLegend()}, {"full", true}}},
  };
}

// The const operator[] of json does not check for a missing key, so each level is tested before it
// is entered. Anything absent or of the wrong type means that utf-8 is not offered.
bool offersUtf8(const json& params) {
  if (!params.contains("capabilities")) return false;
  const json& capabilities = params["capabilities"];
  if (!capabilities.is_object() || !capabilities.contains("general"))
    return false;
  const json& general = capabilities["general"];
  if (!general.is_object() || !general.contains("positionEncodings"))
    return false;
  const json& offered = general["positionEncodings"];
  if (!offered.is_array()) return false;
  for (const json& name : offered)
    if (name == "utf-8") return true;
  return false;
}

// In a request the throw becomes an invalidParams answer; in a notification it ends the handling
// without one.
std::string stringField(const json& object, const char* name) {
  const json& value = field(object, name);
  if (!value.is_string())
    throw TProtocolError(rpcError::invalidParams,
                         std::string("field ") + name + " is not a string");
  return value.get<std::string>();
}

TBytePlace placeOf(const TLspDocument& document, const json& params) {
  return document.fromLsp(positionOf(field(params, "position")));
}

TByteRange rangeOf(const TLspDocument& document, const json& range) {
  return {document.fromLsp(positionOf(field(range, "start"))),
          document.fromLsp(positionOf(field(range, "end")))};
}

json errorResponse(const json& id, int code, const std::string& text) {
  return {{"jsonrpc", "2.0"},
          {"id", id},
          {"error", {{"code", code}, {"message", text}}}};
}

}  // namespace

TLanguageServer::TLanguageServer(TSend send)
    : send_(std::move(send)), encoding_(std::make_unique<TSourceEncoding>()) {}

TLanguageServer::~TLanguageServer() = default;

void TLanguageServer::receive(std::string_view body) {
  // With false as the third argument a bad text gives a discarded value instead of an exception.
  json message = json::parse(body, nullptr, false);
  if (message.is_discarded()) {
    send_(errorResponse(nullptr, rpcError::parse, "the message is not JSON"));
    return;
  }
  handle(message);
}

// A message that could not be read has no known id, so the answer carries null.
void TLanguageServer::malformed(const std::string& problem) {
  send_(errorResponse(nullptr, rpcError::parse, problem));
}

void TLanguageServer::cancelled(const json& id) {
  send_(errorResponse(id, rpcError::requestCancelled,
                      "the request was cancelled"));
}

void TLanguageServer::handle(const json& message) {
  // Only strings and integers count as ids. A null or fractional id leaves hasId false and is
  // refused below, rather than letting the message pass as a notification.
  const bool hasId =
      message.is_object() && message.contains("id") &&
      (message["id"].is_string() || message["id"].is_number_integer());
  if (!message.is_object() || !message.contains("method") ||
      !message["method"].is_string()) {
    // A response to a request of the server's own needs no answer.
    if (message.is_object() &&
        (message.contains("result") || message.contains("error")))
      return;
    send_(errorResponse(hasId ? message["id"] : json(nullptr),
                        rpcError::invalidRequest,
                        "not a request or notification"));
    return;
  }
  const std::string method = message["method"].get<std::string>();
  // An empty object stands in for absent params, so the handlers can call contains and field on
  // it; being static, it can be bound by reference.
  static const json noParams = json::object();
  const json& params =
      message.contains("params") ? message["params"] : noParams;
  if (!hasId) {
    if (message.contains("id")) {
      send_(errorResponse(nullptr, rpcError::invalidRequest,
                          "the id is neither a number nor a string"));
      return;
    }
    try {
      notification(method, params);
    } catch (const std::exception&) {
      // A notification has no answer to carry the fault.
    }
    return;
  }
  const json& id = message["id"];
  // json::exception derives from std::exception, so its handler has to come before the general
  // one. It turns a value of the wrong type in the params into invalidParams instead of an
  // internal error.
  try {
    send_(
        {{"jsonrpc", "2.0"}, {"id", id}, {"result", request(method, params)}});
  } catch (const TProtocolError& error) {
    send_(errorResponse(id, error.code, error.what()));
  } catch (const json::exception& error) {
    send_(errorResponse(id, rpcError::invalidParams, error.what()));
  } catch (const std::exception& error) {
    send_(errorResponse(id, rpcError::internal, error.what()));
  }
}

json TLanguageServer::request(const std::string& method, const json& params) {
  // Handled before the two state checks, as it is the one request allowed while initialized_ is
  // false; a second call is refused in initialize itself.
  if (method == "initialize") return initialize(params);
  if (!initialized_)
    throw TProtocolError(rpcError::serverNotInitialized,
                         "the server is not initialized");
  if (shutdown_)
    throw TProtocolError(rpcError::invalidRequest, "the server is shut down");
  if (method == "shutdown") {
    shutdown_ = true;
    return nullptr;
  }
  // This request names no document, so it is answered before the lookup that demands an open one.
  if (method == "workspace/symbol") {
    std::vector<const TLspDocument*> all;
    for (const auto& [uri, open] : documents_)
      all.push_back(open.document.get());
    return workspaceSymbols(all, stringField(params, "query"), *encoding_);
  }
  // A feature needs both an entry here and a branch below.
  static const std::set<std::string> features = {"definition",
                                                 "references",
                                                 "documentHighlight",
                                                 "prepareRename",
                                                 "rename",
                                                 "documentSymbol",
                                                 "foldingRange",
                                                 "semanticTokens/full",
                                                 "inlayHint",
                                                 "completion",
                                                 "hover",
                                                 "codeAction"};
  // "textDocument/" is 13 characters long, so "textDocument/hover" leaves "hover". The test stands
  // before the lookup so that an unknown method is reported as such, and not as a document that is
  // not open.
  if (method.rfind("textDocument/", 0) != 0 ||
      features.count(method.substr(13)) == 0)
    throw TProtocolError(rpcError::methodNotFound, "unknown method " + method);
  TOpenDocument* open = find(params);
  if (open == nullptr)
    throw TProtocolError(rpcError::invalidParams, "the document is not open");
  const TLspDocument& document = *open->document;
  const std::string feature = method.substr(13);
  if (feature == "definition")
    return definitionAt(document, placeOf(document, params));
  if (feature == "references") {
    const bool declaration =
        params.contains("context") &&
        params["context"].value("includeDeclaration", false);
    return referencesAt(document, placeOf(document, params), declaration);
  }
  if (feature == "documentHighlight")
    return highlightsAt(document, placeOf(document, params));
  if (feature == "prepareRename")
    return prepareRenameAt(document, placeOf(document, params));
  if (feature == "rename")
    return renameAt(document, placeOf(document, params),
                    stringField(params, "newName"), *encoding_, form_);
  if (feature == "documentSymbol") return documentSymbols(document, *encoding_);
  if (feature == "foldingRange") return foldingRanges(document);
  if (feature == "semanticTokens/full") return semanticTokens(document);
  if (feature == "inlayHint")
    return inlayHints(document, rangeOf(document, field(params, "range")));
  // Completion and hover alone ask for the compiled help, and the first such request may have to
  // compile the document before it can answer. A null help is passed on, and both do without it.
  if (feature == "completion")
    return completionAt(document, placeOf(document, params), compiled(*open),
                        *encoding_);
  if (feature == "hover")
    return hoverAt(document, placeOf(document, params), compiled(*open),
                   *encoding_);
  // The suggestions are those the last publish stored, so they can belong to a text older than the
  // document's present one.
  if (feature == "codeAction") {
    const json& context = field(params, "context");
    return codeActions(document, rangeOf(document, field(params, "range")),
                       context.contains("diagnostics") ? context["diagnostics"]
                                                       : json::array(),
                       open->suggestions, *encoding_);
  }
  // Reached only when a name is listed in features but has no branch above.
  throw TProtocolError(rpcError::methodNotFound, "unknown method " + method);
}

json TLanguageServer::initialize(const json& params) {
  if (initialized_)
    throw TProtocolError(rpcError::invalidRequest, "initialize comes once");
  initialized_ = true;
  // Settled before any document can be opened, since open gives this unit to each new document and
  // didChange applies edits in it.
  unit_ = offersUtf8(params) ? TPositionUnit::utf8 : TPositionUnit::utf16;
  if (params.contains("initializationOptions"))
    configure(params["initializationOptions"]);
  return {{"capabilities", capabilities(unit_)},
          {"serverInfo", {{"name", "koru-lsp"}, {"version", koruVersion}}}};
}

void TLanguageServer::configure(const json& settings) {
  if (!settings.is_object()) return;
  // Settings are accepted with or without the outer key: {"koru": {"symbolForm": "c"}} and
  // {"symbolForm": "c"} have the same effect.
  const json& koru = settings.contains("koru") ? settings["koru"] : settings;
  if (!koru.is_object()) return;
  if (koru.contains("encoding") && koru["encoding"].is_string()) {
    // The new encoding is built before the pointer is replaced, so a refused name leaves the
    // former encoding in use and the user gets a message.
    try {
      encoding_ = std::make_unique<TSourceEncoding>(
          koru["encoding"].get<std::string>());
    } catch (const std::invalid_argument& error) {
      send_({{"jsonrpc", "2.0"},
             {"method", "window/showMessage"},
             {"params", {{"type", messageError}, {"message", error.what()}}}});
    }
  }
  // Any string but "c" selects the constant list; when the setting is absent or not a string, the
  // form stays as it was.
  if (koru.contains("symbolForm") && koru["symbolForm"].is_string())
    form_ = koru["symbolForm"] == "c" ? TSymbolStyle::cHeader
                                      : TSymbolStyle::constList;
}

void TLanguageServer::notification(const std::string& method,
                                   const json& params) {
  // exit is taken before the state check, so it works without initialize and after shutdown.
  if (method == "exit") {
    exited_ = true;
    return;
  }
  if (!initialized_ || shutdown_) return;
  if (method == "textDocument/didOpen") {
    // A document just opened is due at once, while an edited one waits for the debounce time.
    open(params).due = TClock::now();
  } else if (method == "textDocument/didChange") {
    TOpenDocument* open = find(params);
    if (open == nullptr) return;
    // The changes are applied to a copy, in order, each to the result of the one before. If one of
    // them throws, the document keeps its old text and version.
    std::string text = open->document->text();
    for (const json& change : field(params, "contentChanges")) {
      if (change.contains("range")) {
        const json& range = change["range"];
        applyEdit(text, positionOf(field(range, "start")),
                  positionOf(field(range, "end")), stringField(change, "text"),
                  unit_);
      } else {
        // A change without a range is the whole new text, so it discards what earlier changes in
        // the same message did.
        text = stringField(change, "text");
      }
    }
    const json& document = field(params, "textDocument");
    // When the client sends no version, the old one is raised by one.
    open->document->change(
        document.value("version", open->document->version() + 1),
        std::move(text));
    open->document->rebuild(*encoding_);
    // Each edit moves the time forward, so the check waits until typing pauses. The help is kept
    // meanwhile, and completion and hover go on with the last compile that succeeded.
    open->due = TClock::now() + debounce;
  } else if (method == "textDocument/didClose") {
    const std::string uri = stringField(field(params, "textDocument"), "uri");
    // The empty list clears the messages the client still shows for the document; for a document
    // that was not open nothing is sent.
    if (documents_.erase(uri) > 0)
      send_({{"jsonrpc", "2.0"},
             {"method", "textDocument/publishDiagnostics"},
             {"params", {{"uri", uri}, {"diagnostics", json::array()}}}});
  } else if (method == "workspace/didChangeConfiguration") {
    // configure has to run first, since the rebuild uses the encoding it sets.
    if (params.contains("settings")) configure(params["settings"]);
    rebuildAll();
  }
}

TLanguageServer::TOpenDocument& TLanguageServer::open(const json& params) {
  const json& item = field(params, "textDocument");
  const std::string uri = stringField(item, "uri");
  // Made whole before it takes the place of a document open before.
  auto document = std::make_unique<TLspDocument>(uri, item.value("version", 0),
                                                 stringField(item, "text"));
  document->setUnit(unit_);
  document->rebuild(*encoding_);
  // The entry is made or reused; help and suggestions are cleared because they would describe the
  // document that was open before. The due time is left to the caller.
  TOpenDocument& open = documents_[uri];
  open.document = std::move(document);
  open.help.reset();
  open.suggestions.clear();
  return open;
}

// Returns null for a document that is not open, whereas a uri that is not a string throws.
TLanguageServer::TOpenDocument* TLanguageServer::find(const json& params) {
  const std::string uri = stringField(field(params, "textDocument"), "uri");
  const auto found = documents_.find(uri);
  return found == documents_.end() ? nullptr : &found->second;
}

// The help was compiled under the old settings, so it is dropped and each document becomes due at
// once.
void TLanguageServer::rebuildAll() {
  for (auto& [uri, open] : documents_) {
    open.document->rebuild(*encoding_);
    open.help.reset();
    open.due = TClock::now();
  }
}

// Compiles only when no help is kept, so what it returns may be older than the text. It returns
// null when the compile fails or its bytes cannot be read as help; nothing records the failure, so
// the next call compiles again.
TCompiledHelp* TLanguageServer::compiled(TOpenDocument& open) {
  if (!open.help) {
    const TDocumentCompile compile = compileDocument(*open.document, form_);
    if (compile.status == 0) keepHelp(open, compile.helpFile);
  }
  return open.help.get();
}

void TLanguageServer::keepHelp(TOpenDocument& open,
                               const std::string& helpFile) {
  try {
    // The new object is complete before the assignment, so a throw leaves the old pointer
    // untouched.
    open.help = std::make_unique<TCompiledHelp>(helpFile);
  } catch (const THelpError&) {
    // The last good help stays: features go on without what it gives.
  }
}

void TLanguageServer::publish(TOpenDocument& open) {
  // Cleared first, so that the document is not due again until another event sets a time.
  open.due.reset();
  const TDocumentCompile compile = checkDocument(*open.document, form_);
  // A failed check keeps the earlier help but still replaces the suggestions, which must match the
  // messages sent below.
  if (compile.status == 0) keepHelp(open, compile.helpFile);
  open.suggestions = suggestionsOf(compile.diagnostics);
  // The version tells the client which state of the text the messages belong to.
  send_({{"jsonrpc", "2.0"},
         {"method", "textDocument/publishDiagnostics"},
         {"params",
          {{"uri", open.document->uri()},
           {"version", open.document->version()},
           {"diagnostics", diagnosticsJson(*open.document, compile.diagnostics,
                                           *encoding_)}}}});
}

// Gives the earliest time among the waiting documents, or none when no document waits.
std::optional<TLanguageServer::TClock::time_point> TLanguageServer::nextDue()
    const {
  std::optional<TClock::time_point> next;
  for (const auto& [uri, open] : documents_)
    if (open.due && (!next || *open.due < *next)) next = open.due;
  return next;
}

// One fixed time serves the whole pass; documents due later keep their time for another call.
void TLanguageServer::publishDue(TClock::time_point now) {
  for (auto& [uri, open] : documents_)
    if (open.due && *open.due <= now) publish(open);
}
