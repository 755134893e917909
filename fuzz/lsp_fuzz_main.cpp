// Fuzz harness of the language server: every request on every state of a
// document gets exactly one answer, and nothing crashes or leaks. The
// input is either a stream of framed messages for the server to take as
// they come (first byte even), or (odd) the settings, a document and a
// script of random edits, requests at random places and compiles.
//
//   lsp_fuzz <input>
//
// Ends with 0; a request left without its answer, or answered twice,
// aborts. Built for AFL++'s persistent mode, as the server keeps nothing
// between inputs.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <map>
#include <string>

#include "lsp/language_server.h"
#include "lsp/message_framing.h"
#include "platform/file_handle.h"

namespace {

// Hands out the fuzzer's bytes as choices. Past the end it gives zeros and empty strings instead
// of failing, so an input cut off anywhere still runs to its end.
class TInput {
 public:
  explicit TInput(std::string bytes) : bytes_(std::move(bytes)) {}
  bool done() const { return at_ >= bytes_.size(); }
  // The cast keeps bytes from 128 up positive; as negative numbers they would spoil the remainders
  // and comparisons made with them.
  int byte() { return done() ? 0 : static_cast<unsigned char>(bytes_[at_++]); }
  // Gives fewer than n bytes when fewer are left: with 10 bytes and at_ at 8, take(5) returns 2
  // and at_ becomes 10, never more.
  std::string take(std::size_t n) {
    std::string piece =
        bytes_.substr(at_ < bytes_.size() ? at_ : bytes_.size(), n);
    at_ += piece.size();
    return piece;
  }
  std::string rest() { return take(bytes_.size()); }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
};

const char* const methods[] = {
    "textDocument/definition",
    "textDocument/references",
    "textDocument/documentHighlight",
    "textDocument/prepareRename",
    "textDocument/rename",
    "textDocument/documentSymbol",
    "textDocument/foldingRange",
    "textDocument/semanticTokens/full",
    "textDocument/inlayHint",
    "textDocument/completion",
    "textDocument/hover",
    "textDocument/codeAction",
    "workspace/symbol",
};

const std::string uri = "file:///fuzz/document.txt";

// Takes two bytes, the line (0 to 39) first, then the character (0 to 255). Nothing ties them to
// the text, so places outside the document occur too.
json position(TInput& input) {
  return {{"line", input.byte() % 40}, {"character", input.byte()}};
}

// Only requests carry an id. They are numbered from 1 without gaps, and id ends as the last number
// given, which is how serve knows which answers to look for.
void script(TLanguageServer& server, TInput& input, int& id) {
  // One bit for each setting: 5, for example, gives cp437, the list form and utf-8 positions.
  const int settings = input.byte();
  json initialize = {{"capabilities", json::object()},
                     {"initializationOptions",
                      {{"koru",
                        {{"encoding", settings & 1 ? "cp437" : "utf-8"},
                         {"symbolForm", settings & 2 ? "c" : "list"}}}}}};
  if (settings & 4)
    initialize["capabilities"]["general"]["positionEncodings"] = {"utf-8"};
  server.handle({{"jsonrpc", "2.0"},
                 {"id", ++id},
                 {"method", "initialize"},
                 {"params", initialize}});
  // Up to 255 * 16 = 4080 bytes of text; what follows them is the script.
  const std::size_t length = static_cast<std::size_t>(input.byte()) * 16;
  server.handle(
      {{"jsonrpc", "2.0"},
       {"method", "textDocument/didOpen"},
       {"params",
        {{"textDocument",
          {{"uri", uri}, {"version", 1}, {"text", input.take(length)}}}}}});
  int version = 1;
  // Each round takes at least the byte of op, so the loop ends with the input.
  while (!input.done()) {
    const int op = input.byte();
    // The version rises in every round, also in those without an edit, so the server sees versions
    // that increase but may skip numbers.
    const json document = {{"uri", uri}, {"version", ++version}};
    if (op < 64) {
      // Start and end are drawn independently, so a range may also run backwards. Separate
      // statements fix which bytes each one gets.
      const json start = position(input);
      const json end = position(input);
      // The length is 0 to 7 bytes; with none, the edit only deletes its range.
      const std::string text = input.take(static_cast<std::size_t>(op % 8));
      server.handle(
          {{"jsonrpc", "2.0"},
           {"method", "textDocument/didChange"},
           {"params",
            {{"textDocument", document},
             {"contentChanges",
              json::array({{{"range", {{"start", start}, {"end", end}}},
                            {"text", text}}})}}}});
    } else if (op < 72) {
      // A time an hour ahead stands in for waiting until publishing is due.
      server.publishDue(TLanguageServer::TClock::now() + std::chrono::hours(1));
    } else {
      // The values 72 to 255 choose a request: 72 % 13 is 7, semanticTokens/full. Adding a method
      // changes what existing inputs choose.
      const char* method =
          methods[static_cast<std::size_t>(op) % std::size(methods)];
      // One set of parameters carries the fields of all the methods, so the same bytes are used up
      // whichever is chosen.
      json params = {{"textDocument", {{"uri", uri}}},
                     {"position", position(input)},
                     {"query", input.take(1)},
                     {"newName", input.take(static_cast<std::size_t>(op % 3))}};
      params["range"] = {{"start", position(input)}, {"end", position(input)}};
      params["context"] = {{"includeDeclaration", op % 2 == 0},
                           {"diagnostics", json::array()}};
      server.handle({{"jsonrpc", "2.0"},
                     {"id", ++id},
                     {"method", method},
                     {"params", params}});
    }
  }
}

void stream(TLanguageServer& server, TInput& input) {
  std::string bytes = input.rest();
  std::size_t at = 0;
  // Copies no more than is left and returns 0 once everything has been handed over.
  TMessageReader reader([&](char* data, std::size_t n) {
    const std::size_t taken = std::min(n, bytes.size() - at);
    bytes.copy(data, taken, at);
    at += taken;
    return taken;
  });
  std::string body;
  std::string problem;
  for (;;) {
    const TMessageReader::TStatus status = reader.next(body, problem);
    if (status == TMessageReader::TStatus::end) return;
    // A malformed message does not end the stream: the server is told, and reading goes on with
    // the next one.
    if (status == TMessageReader::TStatus::malformed)
      server.malformed(problem);
    else
      server.receive(body);
    server.publishDue(TLanguageServer::TClock::now() + std::chrono::hours(1));
  }
}

void serve(const std::string& bytes) {
  // Declared before the server, whose callback refers to it, and so destroyed after it.
  std::map<std::string, int> answers;
  TLanguageServer server([&](const json& message) {
    // The text is not needed; the call puts every outgoing message through the serializer as well.
    static_cast<void>(serialized(message));
    // Notifications have no id, and a null id names no request. The number 7 is dumped as "7", the
    // key that to_string gives below.
    if (message.contains("id") && !message["id"].is_null())
      ++answers[message["id"].dump()];
  });
  TInput input(bytes);
  int id = 0;
  // In a stream the ids come from the input and may repeat or be missing, so answers are counted
  // only for a script.
  if (input.byte() % 2 == 0) {
    stream(server, input);
    return;
  }
  script(server, input, id);
  for (int i = 1; i <= id; ++i)
    if (answers[std::to_string(i)] != 1) {
      std::fprintf(stderr, "request %d got %d answers\n", i,
                   answers[std::to_string(i)]);
      std::abort();
    }
}

std::string contents(const char* path) {
  TFileOpenRequest request;
  request.read = true;
  const TFileHandle handle = fileHandleOpen(path, request);
  std::string bytes;
  // A file that does not open counts as an empty input: its first byte reads as 0, and serve takes
  // it as a stream without messages.
  if (handle == invalidFileHandle) return bytes;
  fileHandleReadUpTo(handle, std::size_t{1} << 24, bytes);
  fileHandleClose(handle);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  try {
#ifdef __AFL_LOOP
// The fuzzer's loop macro is C with GNU extensions.
#pragma clang diagnostic ignored "-Wold-style-cast"
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
    while (__AFL_LOOP(10000)) serve(contents(argv[1]));
#else
    serve(contents(argv[1]));
#endif
  } catch (const std::exception& error) {
    // The server answers a fault with an error; nothing leaves it.
    std::fprintf(stderr, "left the server: %s\n", error.what());
    // The fuzzer takes a signal for a crash, but not an ordinary exit status.
    std::abort();
  }
  return 0;
}
