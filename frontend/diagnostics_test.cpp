#include "frontend/diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "testkit/testkit.h"

namespace {

// Everything written to standard output while `action` runs.
std::string capturedOutput(const std::function<void()>& action) {
  std::fflush(stdout);
  std::FILE* capture = std::tmpfile();
  const int savedOutput = dup(STDOUT_FILENO);
  dup2(fileno(capture), STDOUT_FILENO);
  action();
  std::fflush(stdout);
  dup2(savedOutput, STDOUT_FILENO);
  close(savedOutput);
  std::rewind(capture);
  std::string text;
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
    text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

class Diagnostics : public testing::Test {
 protected:
  void TearDown() override {
    helpFileName.clear();
    lineNumber = 0;
  }
};

struct Case {
  std::int32_t line;
  const char* fileName;
  const char* kind;
  const char* text;
  const char* expected;
};

const Case cases[] = {
    {12, "DEMO.HLP", "Error", "TOPIC expected",
     "Error: DEMO.HLP(12): TOPIC expected\n"},
    {1, "DEMO.HLP", "Warning", "w", "Warning: DEMO.HLP(1): w\n"},
    {2147483647, "d.HLP", "Error", "e", "Error: d.HLP(2147483647): e\n"},
    // No line yet: one blank instead of the parentheses.
    {0, "DEMO.HLP", "Warning", "w", "Warning: DEMO.HLP w\n"},
    {-5, "DEMO.HLP", "Error", "e", "Error: DEMO.HLP e\n"},
    // No help file name yet either: two blanks after the colon.
    {0, "", "Error", "File DEMO.TXT not found.",
     "Error:  File DEMO.TXT not found.\n"},
};

TEST_F(Diagnostics, MessageLineFormat) {
  for (const Case& c : cases) {
    lineNumber = c.line;
    helpFileName = c.fileName;
    EXPECT_EQ(capturedOutput([&] { emitMessage(c.kind, c.text); }), c.expected);
  }
}

TEST_F(Diagnostics, WarningReturns) {
  helpFileName = "x.HLP";
  lineNumber = 3;
  EXPECT_EQ(capturedOutput([] { reportWarning("careful"); }),
            "Warning: x.HLP(3): careful\n");
}

TEST_F(Diagnostics, ErrorEndsTheProcessWithStatusOne) {
  const testkit::RunResult run = testkit::runInChild([] {
    helpFileName = "x.HLP";
    lineNumber = 3;
    reportError("boom");
  });
  EXPECT_TRUE(testkit::endedWith(run, 1, "Error: x.HLP(3): boom\n"));
}

}  // namespace
