// The program on its standard streams, as an editor starts it.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lsp/message_framing.h"
#include "lsp/protocol.h"
#include "testkit/testkit.h"

namespace {

std::string message(const json& body) {
  return framed(serialized(body));
}

std::string request(int id, const std::string& method,
                    const json& params = json::object()) {
  return message(
      {{"jsonrpc", "2.0"}, {"id", id}, {"method", method}, {"params", params}});
}

std::string notification(const std::string& method) {
  return message({{"jsonrpc", "2.0"}, {"method", method}});
}

struct TRun {
  int status;
  std::vector<json> messages;
};

// Gives the program its whole input at once, waits for it to end and splits its output into
// messages again. Each run also expects an empty standard error.
TRun run(const std::string& input) {
  testkit::ScopedTempDir dir;
  const testkit::RunResult result =
      testkit::runProgram(KORU_LSP_BIN, {}, input, dir.path());
  TRun run{result.exitCode, {}};
  std::size_t at = 0;
  // Serves the output from memory piece by piece; once all is taken it returns 0, which stands for
  // the end of the stream.
  TMessageReader reader([&](char* data, std::size_t n) {
    const std::size_t taken = std::min(n, result.out.size() - at);
    result.out.copy(data, taken, at);
    at += taken;
    return taken;
  });
  std::string body;
  std::string problem;
  while (reader.next(body, problem) == TMessageReader::TStatus::message)
    run.messages.push_back(json::parse(body));
  EXPECT_EQ(result.err, "");
  return run;
}

const std::string initialize =
    request(1, "initialize", {{"capabilities", json::object()}});

TEST(KoruLsp, ShutdownThenExitEndsWithZero) {
  // "{]" is framed correctly but is not JSON, so it costs one parse error and the session goes on.
  // The four answers are those to initialize, to "{]", to the first shutdown (null) and to the
  // second (refused); the request after exit gets none.
  const TRun ended = run(initialize + "Content-Length: 2\r\n\r\n{]" +
                         request(2, "shutdown") + request(3, "shutdown") +
                         notification("exit") + request(4, "shutdown"));
  ASSERT_EQ(ended.messages.size(), 4u);
  EXPECT_EQ(ended.messages[1]["error"]["code"], -32700);
  EXPECT_TRUE(ended.messages[2]["result"].is_null());
  EXPECT_EQ(ended.messages[3]["error"]["code"], -32600);
  EXPECT_EQ(ended.status, 0);
}

TEST(KoruLsp, AnEndWithoutShutdownEndsWithOne) {
  // An exit that no shutdown preceded and an input that just stops both count as an unclean end.
  EXPECT_EQ(run(initialize + notification("exit")).status, 1);
  EXPECT_EQ(run(initialize).status, 1);
}

TEST(KoruLsp, Arguments) {
  testkit::ScopedTempDir dir;
  const testkit::RunResult version =
      testkit::runProgram(KORU_LSP_BIN, {"--version"}, "", dir.path());
  EXPECT_EQ(version.exitCode, 0);
  // rfind with position 0 tests for a prefix, so the test holds for whatever version follows.
  EXPECT_EQ(version.out.rfind("koru-lsp ", 0), 0u);
  const testkit::RunResult wrong =
      testkit::runProgram(KORU_LSP_BIN, {"--tcp\x1b"}, "", dir.path());
  EXPECT_EQ(wrong.exitCode, 2);
  // The escape byte has to arrive as the four characters \x1B; the usage text after the newline is
  // not compared.
  EXPECT_EQ(wrong.err.rfind("koru-lsp: unknown argument --tcp\\x1B\n", 0), 0u);
}

}  // namespace
