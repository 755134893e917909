// Times the language server on a source, in this process, as an editor
// would use it: the diagnostics of the opened source once it has rested
// (the check, the compile and the message), an edit and its diagnostics,
// completion inside a reference, and hover on one. Prints
// "<open_ms> <edit_ms> <completion_ms> <first_completion_ms> <hover_ms>",
// each a median of repeated requests but the first completion, which
// reads the titles.
//
//   lsp_bench <source>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lsp/language_server.h"

namespace {

using TClock = std::chrono::steady_clock;

double msSince(TClock::time_point start) {
  return std::chrono::duration<double, std::milli>(TClock::now() - start)
      .count();
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

int bench(int argc, char** argv) {
  if (argc < 2) return 2;
  std::ifstream file(argv[1], std::ios::binary);
  std::stringstream text;
  text << file.rdbuf();
  std::size_t sent = 0;
  TLanguageServer server(
      [&](const json& message) { sent += serialized(message).size(); });
  const std::string uri = "file:///bench/source.txt";
  const json document = {{"uri", uri}};
  int id = 0;
  const auto ask = [&](const std::string& method, const json& params) {
    server.handle({{"jsonrpc", "2.0"},
                   {"id", ++id},
                   {"method", method},
                   {"params", params}});
  };
  ask("initialize", {{"capabilities", json::object()}});
  std::string source = text.str();
  text = std::stringstream();

  // The place of the last reference of the first 1000 lines.
  int line = 0;
  int column = -1;
  std::size_t from = 0;
  for (int l = 0; l < 1000 && from < source.size(); ++l) {
    std::size_t end = source.find('\n', from);
    if (end == std::string::npos) end = source.size();
    const std::string_view each(source.data() + from, end - from);
    const std::size_t brace = each.rfind('{');
    if (brace != std::string::npos &&
        each.find('}', brace) != std::string::npos) {
      line = l;
      column = static_cast<int>(brace) + 1;
    }
    from = end + 1;
  }
  if (column < 0) return 1;
  {
    // The message holds the only copy of the text, as one parsed from the
    // stream would.
    json message = {
        {"jsonrpc", "2.0"},
        {"method", "textDocument/didOpen"},
        {"params", {{"textDocument", {{"uri", uri}, {"version", 1}}}}}};
    message["params"]["textDocument"]["text"] = std::move(source);
    server.handle(message);
  }
  TClock::time_point start = TClock::now();
  server.publishDue(TClock::now() + std::chrono::hours(1));
  const double open = msSince(start);

  const json at = {{"textDocument", document},
                   {"position", {{"line", line}, {"character", column}}}};

  start = TClock::now();
  server.handle({{"jsonrpc", "2.0"},
                 {"method", "textDocument/didChange"},
                 {"params",
                  {{"textDocument", {{"uri", uri}, {"version", 2}}},
                   {"contentChanges",
                    json::array({{{"range",
                                   {{"start", {{"line", 0}, {"character", 0}}},
                                    {"end", {{"line", 0}, {"character", 0}}}}},
                                  {"text", " "}}})}}}});
  const double change = msSince(start);
  start = TClock::now();
  server.publishDue(TClock::now() + std::chrono::hours(1));
  const double edit = msSince(start);

  start = TClock::now();
  ask("textDocument/completion", at);
  const double firstCompletion = msSince(start);
  std::vector<double> completions;
  std::vector<double> hovers;
  for (int i = 0; i < 21; ++i) {
    start = TClock::now();
    ask("textDocument/completion", at);
    completions.push_back(msSince(start));
    start = TClock::now();
    ask("textDocument/hover", at);
    hovers.push_back(msSince(start));
  }
  std::printf("%.2f %.2f %.2f %.2f %.2f %.2f\n", open, change, edit,
              median(completions), firstCompletion, median(hovers));
  return sent > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return bench(argc, argv);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "lsp_bench: %s\n", error.what());
    return 1;
  }
}
