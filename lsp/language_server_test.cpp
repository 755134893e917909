/*
 * Drives the language server in the test's own process and checks what it sends, at places counted
 * by hand in small sources. The client collects every message sent and picks out a response by its
 * id, so tests that count messages clear that list first. Diagnostics are not answers to a
 * request: they come when publishDue() gets a time that has reached the document's due time, and
 * the client's diagnostics() passes one an hour ahead. The cancellation test goes through
 * handleBatch() instead, since it needs several messages to arrive together.
 */
#include "lsp/language_server.h"

#include <gtest/gtest.h>

#include <string>

#include "lsp/lsp_client_fixture.h"
#include "lsp/server_loop.h"
#include "testkit/testkit.h"

namespace {

// Tests below count lines and columns in this text, so an added character or line shifts what they
// expect. Start is given the number 3, and Details 11, one past the 10 written for Intro. Mor is
// referred to but defined nowhere.
const std::string source =
    ".topic Start, Intro=10\n"        // 0
    "Welcome\n"                       // 1
    "\n"                              // 2
    "See {Details} and {more:Mor}\n"  // 3
    " fixed {Start}\n"                // 4
    " lines\n"                        // 5
    ".topic Details\n"                // 6
    "Back to {Start}.\n";             // 7

json rangeOf(int line, int from, int to) {
  return TTestClient::range(line, from, line, to);
}

TEST(LanguageServer, NavigationFromReferencesAndNames) {
  TTestClient client;
  client.start();
  client.open(source);
  EXPECT_EQ(
      client.ask("textDocument/definition", TTestClient::at(3, 7)),
      json({{"uri", "file:///help/a.txt"}, {"range", rangeOf(6, 7, 14)}}));
  // The position is on the header's own name, and includeDeclaration asks for that name along with
  // the two references to it.
  json params = TTestClient::at(0, 9);
  params["context"] = {{"includeDeclaration", true}};
  const json references = client.ask("textDocument/references", params);
  // Asserted, not just expected: indexing a const json past its end is undefined, so a short
  // answer has to end the test here.
  ASSERT_EQ(references.size(), 3u);
  EXPECT_EQ(references[0]["range"], rangeOf(0, 7, 12));
  EXPECT_EQ(references[1]["range"], rangeOf(4, 8, 13));
  EXPECT_EQ(references[2]["range"], rangeOf(7, 9, 14));
  const json highlights =
      client.ask("textDocument/documentHighlight", TTestClient::at(7, 10));
  ASSERT_EQ(highlights.size(), 3u);
  // In the protocol, kind 3 is a write, here the defining name, and kind 2 a read, here a
  // reference.
  EXPECT_EQ(highlights[0]["kind"], 3);
  EXPECT_EQ(highlights[1]["kind"], 2);
  // Plain text, and the text part of a named reference, lead nowhere.
  EXPECT_TRUE(
      client.ask("textDocument/definition", TTestClient::at(1, 2)).is_null());
  // Column 20 is in "more"; the target Mor begins only at column 24.
  EXPECT_TRUE(
      client.ask("textDocument/definition", TTestClient::at(3, 20)).is_null());
}

TEST(LanguageServer, RenameChangesTheHeaderAndEveryReference) {
  TTestClient client;
  client.start();
  client.open(source);
  // The braces at columns 8 and 14 stay outside the range, so that a rename replaces the name
  // alone.
  EXPECT_EQ(client.ask("textDocument/prepareRename", TTestClient::at(7, 11)),
            rangeOf(7, 9, 14));
  json params = TTestClient::at(7, 11);
  params["newName"] = "Begin";
  const json edits = client.ask("textDocument/rename",
                                params)["changes"]["file:///help/a.txt"];
  ASSERT_EQ(edits.size(), 3u);
  EXPECT_EQ(edits[0]["range"], rangeOf(0, 7, 12));
  EXPECT_EQ(edits[2]["newText"], "Begin");
  struct Refused {
    std::string name;
    bool cForm;
  };
  for (const Refused& refused :
       {Refused{"Details", false}, Refused{"Mor", false},
        Refused{"two words", false}, Refused{"a}", false}, Refused{",", false},
        Refused{"+", true}}) {
    // The symbol form comes with the options of initialize, so each case starts a client of its
    // own.
    TTestClient other;
    other.start({{"capabilities", json::object()},
                 {"initializationOptions",
                  {{"koru", {{"symbolForm", refused.cForm ? "c" : "list"}}}}}});
    other.open(source);
    params["newName"] = refused.name;
    const json response = other.respond("textDocument/rename", params);
    EXPECT_TRUE(response.contains("error")) << refused.name;
  }
  // Without options the form is constList, which takes the "+" that the C form refuses.
  TTestClient signs;
  signs.start();
  signs.open(source);
  params["newName"] = "+";
  EXPECT_TRUE(signs.respond("textDocument/rename", params).contains("result"));
}

TEST(LanguageServer, DiagnosticsAsTheCheckGivesThem) {
  TTestClient client;
  client.start();
  client.open(".topic A\nText {B}\n.topic A\n");
  // Every problem, past the first error.
  const json diagnostics = client.diagnostics();
  ASSERT_EQ(diagnostics.size(), 2u);
  EXPECT_EQ(diagnostics[0]["message"], "Unresolved forward reference \"B\"");
  EXPECT_EQ(diagnostics[1]["message"], "Redefinition of A");
  EXPECT_EQ(diagnostics[1]["code"], "K101");
  EXPECT_EQ(diagnostics[1]["severity"], 1);
  EXPECT_EQ(diagnostics[1]["range"], rangeOf(2, 7, 8));
  EXPECT_EQ(diagnostics[1]["relatedInformation"][0]["location"]["range"],
            rangeOf(0, 7, 8));
  EXPECT_EQ(diagnostics[1]["relatedInformation"][0]["message"],
            "first defined here");
  // A change waits for the debounce delay before it is compiled.
  client.edit(2, rangeOf(2, 7, 8), "C");
  // Emptied so that only later messages count. The present time is still within the 100 ms after
  // the edit, so nothing may go out yet.
  client.sent.clear();
  client.server.publishDue(TLanguageServer::TClock::now());
  EXPECT_TRUE(client.sent.empty());
  const auto due = client.server.nextDue();
  ASSERT_TRUE(due.has_value());
  // Passing the due time itself saves a real wait, and shows that a document is due at that very
  // moment, not only after it.
  client.server.publishDue(*due);
  ASSERT_EQ(client.sent.size(), 1u);
  const json published = client.sent[0]["params"];
  EXPECT_EQ(published["version"], 2);
  // The second header now reads ".topic C", so the redefinition is gone and only B is left.
  ASSERT_EQ(published["diagnostics"].size(), 1u);
  EXPECT_EQ(published["diagnostics"][0]["message"],
            "Unresolved forward reference \"B\"");
  // For an unresolved reference the range takes in the braces: "{B}" fills columns 5 to 7.
  EXPECT_EQ(published["diagnostics"][0]["range"], rangeOf(1, 5, 8));
  // What a terminal would take as a command reaches the client escaped.
  client.open(".topic A\n{\x1b]0;x\x07}\n");
  EXPECT_EQ(client.diagnostics()[0]["message"],
            "Unresolved forward reference \"\\x1B]0;x\\x07\"");
}

TEST(LanguageServer, CompletionOfReferenceTargets) {
  TTestClient client;
  client.start();
  client.open(source + "Now {De\nand {text:S");
  const auto labels = [](const json& result) {
    std::vector<std::string> names;
    for (const json& item : result["items"]) names.push_back(item["label"]);
    return names;
  };
  const json typed =
      client.ask("textDocument/completion", TTestClient::at(8, 7));
  EXPECT_EQ(labels(typed), std::vector<std::string>{"Details"});
  EXPECT_EQ(typed["items"][0]["textEdit"]["range"], rangeOf(8, 5, 7));
  EXPECT_EQ(typed["items"][0]["detail"], "=11");
  // After the colon it is the target that is completed, not the shown text.
  const json named =
      client.ask("textDocument/completion", TTestClient::at(9, 11));
  EXPECT_EQ(labels(named), std::vector<std::string>{"Start"});
  // Inside a whole reference, every name, and those only referred to.
  const json inside =
      client.ask("textDocument/completion", TTestClient::at(3, 5));
  // The unfinished "De" and "S" of other tests' kind would not belong here: this list holds the
  // defined names first, then Mor, which has just one reference.
  EXPECT_EQ(labels(inside),
            (std::vector<std::string>{"Start", "Intro", "Details", "Mor"}));
  EXPECT_EQ(inside["items"][3]["detail"], "not yet defined (1 reference)");
  EXPECT_TRUE(
      client.ask("textDocument/completion", TTestClient::at(1, 3))["items"]
          .empty());
}

TEST(LanguageServer, HoverShowsTheTopicAsTheViewerLaysItOut) {
  TTestClient client;
  client.start();
  client.open(source);
  // Nothing has been published yet, so the request itself has to bring about the compile. It is
  // asked on a reference and shows the topic that the reference leads to, with references in
  // brackets.
  const std::string shown = client.ask(
      "textDocument/hover", TTestClient::at(7, 10))["contents"]["value"];
  EXPECT_EQ(shown,
            "Topic Start=3, Intro=10\n\n```text\nWelcome\n\nSee [Details] and "
            "[more]\n fixed [Start]\n lines\n```\n");
  // A broken text answers from the last good compile.
  client.edit(2, TTestClient::range(1, 0, 1, 0), "{");
  ASSERT_FALSE(client.diagnostics().empty());
  const json hover = client.ask("textDocument/hover", TTestClient::at(7, 10));
  EXPECT_NE(hover["contents"]["value"].get<std::string>().find("[Details]"),
            std::string::npos);
  EXPECT_EQ(client.ask("textDocument/hover",
                       TTestClient::at(3, 26))["contents"]["value"],
            "Mor is not defined in this source");
}

TEST(LanguageServer, CodeActions) {
  TTestClient client;
  client.start();
  client.open(".topic Details\nSee {Detials}\n.topic Other\nx\n");
  // This runs the check before the actions are asked for: the server keeps the check's suggestions
  // for unresolved references with the open document.
  const json diagnostics = client.diagnostics();
  json params = {{"textDocument", {{"uri", "file:///help/a.txt"}}},
                 {"range", rangeOf(1, 6, 6)},
                 {"context", {{"diagnostics", diagnostics}}}};
  const json actions = client.ask("textDocument/codeAction", params);
  ASSERT_EQ(actions.size(), 3u);
  EXPECT_EQ(actions[0]["title"], "Change to Details");
  EXPECT_EQ(actions[0]["diagnostics"], diagnostics);
  EXPECT_EQ(actions[0]["edit"]["changes"]["file:///help/a.txt"][0],
            json({{"range", rangeOf(1, 5, 12)}, {"newText", "Details"}}));
  EXPECT_EQ(actions[1]["edit"]["changes"]["file:///help/a.txt"][0]["newText"],
            "\n.topic Detials\nDetials\n");
  EXPECT_EQ(actions[2]["edit"]["changes"]["file:///help/a.txt"][0],
            json({{"range", rangeOf(2, 0, 0)},
                  {"newText", "\n.topic Detials\nDetials\n\n"}}));
  // On a header name without a number, the action writes out the counted one. Details has 3, so
  // Other has 4, inserted where the name ends, at column 12.
  params["range"] = rangeOf(2, 8, 8);
  const json number = client.ask("textDocument/codeAction", params);
  ASSERT_EQ(number.size(), 1u);
  EXPECT_EQ(number[0]["edit"]["changes"]["file:///help/a.txt"][0],
            json({{"range", rangeOf(2, 12, 12)}, {"newText", "=4"}}));
}

TEST(LanguageServer, WhatNeovimDoesNotAskFor) {
  TTestClient client;
  client.start();
  client.open(source);
  // The range may end far past the last line. Intro has its number in the source and so gets no
  // hint.
  const json hints =
      client.ask("textDocument/inlayHint",
                 {{"textDocument", {{"uri", "file:///help/a.txt"}}},
                  {"range", TTestClient::range(0, 0, 99, 0)}});
  ASSERT_EQ(hints.size(), 2u);
  EXPECT_EQ(hints[0],
            json({{"position", {{"line", 0}, {"character", 12}}},
                  {"label", "=3"},
                  {"tooltip", "the context number counted for this name"}}));
  EXPECT_EQ(hints[1]["label"], "=11");
  EXPECT_EQ(client.ask("textDocument/foldingRange",
                       {{"textDocument", {{"uri", "file:///help/a.txt"}}}}),
            json::parse(R"([{"startLine":0,"endLine":5,"kind":"region"},
                            {"startLine":4,"endLine":5},
                            {"startLine":6,"endLine":7,"kind":"region"}])"));
  // A token is five numbers: lines since the previous token, columns since its start (or from
  // column 0 on a new line), length, type and modifiers. So 0, 7, 5 is Start at column 7, the next
  // 0, 7, 5 is Intro at 14, and 0, 6, 2 is the "10" at 20; 3, 4, 9 is {Details}, three lines on.
  const json tokens =
      client.ask("textDocument/semanticTokens/full",
                 {{"textDocument", {{"uri", "file:///help/a.txt"}}}});
  // Header, names and number of line 0; the references of line 3; the
  // fixed line 4 around its reference.
  const std::vector<int> expected = {
      0, 0, 6, 0,  0,  0, 7, 5, 1, 1, 0, 7, 5, 1, 1, 0, 6, 2, 2, 0, 3, 4, 9,
      3, 0, 0, 14, 10, 3, 0, 1, 0, 7, 4, 0, 0, 7, 7, 3, 0, 1, 0, 6, 4, 0};
  const std::vector<int> data = tokens["data"];
  ASSERT_GE(data.size(), expected.size());
  EXPECT_EQ(std::vector<int>(data.begin(),
                             data.begin() + static_cast<long>(expected.size())),
            expected);
  const json symbols =
      client.ask("textDocument/documentSymbol",
                 {{"textDocument", {{"uri", "file:///help/a.txt"}}}});
  ASSERT_EQ(symbols.size(), 2u);
  EXPECT_EQ(symbols[0]["name"], "Start");
  EXPECT_EQ(symbols[0]["detail"], "Start=3, Intro=10");
  EXPECT_EQ(symbols[0]["children"][1]["detail"], "=10");
  // The query may match in the middle of a name, as "tai" does in "Details".
  const json found = client.ask("workspace/symbol", {{"query", "tai"}});
  ASSERT_EQ(found.size(), 1u);
  EXPECT_EQ(found[0]["name"], "Details");
}

TEST(LanguageServer, PositionsInTheClientsUnits) {
  // "é" is two bytes of UTF-8 and one unit of UTF-16, the smiley four bytes
  // and two units.
  const std::string text = ".topic A\n\xC3\xA9\xF0\x9F\x98\x80 {A}\n";
  for (const bool utf8 : {false, true}) {
    TTestClient client;
    // A client that offers no encodings gets UTF-16, the protocol's default.
    json initialize = {{"capabilities", json::object()}};
    if (utf8)
      initialize["capabilities"]["general"]["positionEncodings"] = {"utf-8",
                                                                    "utf-16"};
    EXPECT_EQ(client.ask("initialize",
                         initialize)["capabilities"]["positionEncoding"],
              utf8 ? "utf-8" : "utf-16");
    client.notify("initialized");
    client.open(text);
    // Before the A stand "é", the smiley, a space and a brace: 2 + 4 + 1 + 1 = 8 bytes, or 1 + 2 +
    // 1 + 1 = 5 units of UTF-16.
    const int target = utf8 ? 8 : 5;
    const json highlights = client.ask("textDocument/documentHighlight",
                                       TTestClient::at(1, target));
    ASSERT_EQ(highlights.size(), 2u) << utf8;
    EXPECT_EQ(highlights[1]["range"], rangeOf(1, target, target + 1));
    // An edit in the same units: the smiley goes.
    client.edit(2, rangeOf(1, utf8 ? 2 : 1, utf8 ? 6 : 3), "");
    // The A moves back by the smiley's size, to 8 - 4 = 4 or 5 - 2 = 3. Finding it there shows
    // that the edit cut at the right bytes.
    const json after = client.ask("textDocument/documentHighlight",
                                  TTestClient::at(1, utf8 ? 4 : 3));
    ASSERT_EQ(after.size(), 2u) << utf8;
  }
}

TEST(LanguageServer, TheEncodingDecidesWhatTheLimitsCount) {
  // 130 "é": 260 bytes in UTF-8, 130 in code page 850.
  std::string line;
  for (int i = 0; i < 130; ++i) line += "\xC3\xA9";
  const std::string text = ".topic A\n" + line + "\n";
  // The messages for the same text under the given encoding, which is an option of initialize and
  // so needs a new client each time.
  const auto messages = [&](const std::string& encoding) {
    TTestClient client;
    client.start(
        {{"capabilities", json::object()},
         {"initializationOptions", {{"koru", {{"encoding", encoding}}}}}});
    client.open(text);
    std::vector<std::string> texts;
    for (const json& d : client.diagnostics()) texts.push_back(d["message"]);
    return texts;
  };
  EXPECT_EQ(messages("utf-8"), std::vector<std::string>{
                                   "Line of 255 characters or more is split"});
  EXPECT_TRUE(messages("cp850").empty());
  // A character the code page lacks.
  TTestClient client;
  client.start(
      {{"capabilities", json::object()},
       {"initializationOptions", {{"koru", {{"encoding", "cp850"}}}}}});
  client.open(".topic A\n\xE2\x82\xAC\n");
  const json diagnostics = client.diagnostics();
  ASSERT_EQ(diagnostics.size(), 1u);
  // This warning is the one for a text with no file to fall back on: rebuild() first looks for
  // /help/a.txt, and a differing file there would give the other warning.
  EXPECT_NE(diagnostics[0]["message"].get<std::string>().find("lacks"),
            std::string::npos);
}

TEST(LanguageServer, AFileTheEncodingCannotReadIsCompiledFromDisk) {
  // The URI below is made the POSIX way, from a name that begins with "/".
  if (testkit::testsRunOnWindows())
    GTEST_SKIP() << "a file URI of a Windows name starts otherwise";
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("broken.txt");
  testkit::writeFile(path, ".topic A\n\xFF {B}\n.topic B\n");
  TTestClient client;
  client.start();
  const std::string uri = "file://" + path;
  // The editor's text has U+FFFD where the file has 0xFF. It is not edited after opening, so
  // rebuild() may take the file's bytes in its place.
  client.open(".topic A\n\xEF\xBF\xBD {B}\n.topic B\n", uri);
  const json diagnostics = client.diagnostics(uri);
  ASSERT_EQ(diagnostics.size(), 1u);
  EXPECT_NE(diagnostics[0]["message"].get<std::string>().find("as saved"),
            std::string::npos);
  // The bytes on disk are what the places count: the reference is at
  // byte 2, after the one byte 0xFF, which the editor shows as U+FFFD.
  EXPECT_EQ(client.ask("textDocument/definition",
                       TTestClient::at(1, 3, uri))["range"],
            rangeOf(2, 7, 8));
}

TEST(LanguageServer, FaultyMessagesGetTheirErrorAndTheServerGoesOn) {
  TTestClient client;
  const auto code = [](const json& response) {
    return response["error"]["code"];
  };
  // Asked before start(): -32002 is the protocol's error for a server that is not initialized.
  EXPECT_EQ(code(client.respond("textDocument/hover", TTestClient::at(0, 0))),
            -32002);
  client.start();
  client.sent.clear();
  // Cut-off JSON is a parse error, -32700. An array of numbers and an object as id are good JSON
  // but no valid request, -32600.
  client.server.receive("{\"jsonrpc\": \"2.0\", \"id\": 1, ");
  client.server.receive("[1, 2]");
  client.server.receive(
      R"({"jsonrpc":"2.0","id":{"no":1},"method":"shutdown"})");
  ASSERT_EQ(client.sent.size(), 3u);
  EXPECT_EQ(code(client.sent[0]), -32700);
  EXPECT_EQ(code(client.sent[1]), -32600);
  EXPECT_EQ(code(client.sent[2]), -32600);
  // An unknown method gives -32601. The -32602 below stands for wrong parameters: a document not
  // open yet, a missing position, a negative line, a rename without its new name.
  EXPECT_EQ(code(client.respond("textDocument/unknown", TTestClient::at(0, 0))),
            -32601);
  EXPECT_EQ(code(client.respond("textDocument/hover", TTestClient::at(0, 0))),
            -32602);
  client.open(source);
  EXPECT_EQ(
      code(client.respond("textDocument/hover",
                          {{"textDocument", {{"uri", "file:///help/a.txt"}}}})),
      -32602);
  EXPECT_EQ(code(client.respond("textDocument/hover", TTestClient::at(-1, 0))),
            -32602);
  EXPECT_EQ(code(client.respond("textDocument/rename", TTestClient::at(0, 8))),
            -32602);
  // A position past the end of the text is no error; the result is null.
  EXPECT_TRUE(
      client.respond("textDocument/hover", TTestClient::at(99, 99))["result"]
          .is_null());
  EXPECT_FALSE(
      client.ask("textDocument/hover", TTestClient::at(0, 8)).is_null());
}

TEST(LanguageServer, CancelledRequestsGetTheirError) {
  TTestClient client;
  client.start();
  client.open(source);
  client.sent.clear();
  const auto arrival = [](const json& message) {
    return TArrival{TMessageReader::TStatus::message, message.dump()};
  };
  // The cancellation comes after request 7 but in the same batch, so it is known before that
  // request is carried out.
  handleBatch(client.server,
              {arrival({{"jsonrpc", "2.0"},
                        {"id", 7},
                        {"method", "textDocument/hover"},
                        {"params", TTestClient::at(0, 8)}}),
               arrival({{"jsonrpc", "2.0"},
                        {"method", "$/cancelRequest"},
                        {"params", {{"id", 7}}}}),
               TArrival{TMessageReader::TStatus::malformed, "a problem"},
               arrival({{"jsonrpc", "2.0"},
                        {"id", 8},
                        {"method", "textDocument/hover"},
                        {"params", TTestClient::at(0, 8)}})});
  // Four arrivals give three messages, in the order of arrival, as the cancellation is a
  // notification and gets no answer. Request 7 gets -32800, the malformed arrival -32700, and
  // request 8 its normal result.
  ASSERT_EQ(client.sent.size(), 3u);
  EXPECT_EQ(client.sent[0]["error"]["code"], -32800);
  EXPECT_EQ(client.sent[1]["error"]["code"], -32700);
  EXPECT_TRUE(client.sent[2].contains("result"));
}

}  // namespace
