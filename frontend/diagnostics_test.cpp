/*
 * Sets the diagnostics globals by hand, calls the message functions and compares the exact bytes
 * they write. Output is caught by pointing the stream's descriptor at a temporary file while the
 * call runs, and the fixture resets the globals afterwards. The error case runs in a child process
 * because reporting an error does not return.
 */
#include "frontend/diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

#include "testkit/testkit.h"

namespace {

// Everything written to standard output (or another stream) while `action`
// runs.
std::string capturedOutput(const std::function<void()>& action,
                           std::FILE* stream = stdout) {
  // Text already buffered must go to the real output first, or it would end up in the capture.
  std::fflush(stream);
  std::FILE* capture = std::tmpfile();
  const int savedOutput = dup(fileno(stream));
  dup2(fileno(capture), fileno(stream));
  action();
  // This flush must come before the descriptor is put back; text still buffered would otherwise
  // miss the capture file.
  std::fflush(stream);
  dup2(savedOutput, fileno(stream));
  close(savedOutput);
  // The duplicated descriptor shares its file offset with the capture, which therefore stands at
  // the end of what was written.
  std::rewind(capture);
  std::string text;
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
    text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

class Diagnostics : public testing::Test {
 protected:
  // The globals outlive the fixture object, so a form or name set by one test would otherwise show
  // in the next.
  void TearDown() override {
    helpFileName.clear();
    lineNumber = 0;
    diagnosticsForm = TDiagnosticsForm::classic;
    sourceFileName.clear();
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

// emitMessage takes its counter from lineNumber, so setting the two globals is enough to drive
// each row.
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

// lineNumber is 9 but the place carries 4, and 4 is what must be shown. The note adds nothing to
// the output.
TEST_F(Diagnostics, TheClassicFormShowsTheCounterOfThePlace) {
  helpFileName = "x.HLP";
  lineNumber = 9;
  const TSourcePlace place{4, 7, 2};
  EXPECT_EQ(capturedOutput([&] {
              reportWarningAt(place, "w");
              reportNote(place, "only in the gnu form");
            }),
            "Warning: x.HLP(4): w\n");
}

TEST_F(Diagnostics, TheGnuFormNamesSourceLineAndColumnOnStandardError) {
  diagnosticsForm = TDiagnosticsForm::gnu;
  sourceFileName = "guide.txt";
  helpFileName = "guide.HLP";
  // The outer capture takes standard error and the inner one standard output, which must stay
  // empty. The counters, 4 and 0 among them, and the help file name must not appear; the message
  // without a place begins with koru instead of the source name.
  const std::string err = capturedOutput(
      [] {
        const std::string out = capturedOutput([] {
          emitMessageAt("Error", {4, 7, 2}, "e");
          reportWarningAt({0, 1, 300}, "w");
          reportNote({0, 3, 1}, "n");
          reportWarningAt(placeless(), "nowhere");
        });
        EXPECT_EQ(out, "");
      },
      stderr);
  EXPECT_EQ(err,
            "guide.txt:7:2: error: e\n"
            "guide.txt:1:300: warning: w\n"
            "guide.txt:3:1: note: n\n"
            "koru: warning: nowhere\n");
}

// The globals are set inside the child, so the parent's copies need no reset.
TEST_F(Diagnostics, ErrorEndsTheProcessWithStatusOne) {
  const testkit::RunResult run = testkit::runInChild([] {
    helpFileName = "x.HLP";
    lineNumber = 3;
    reportError("boom");
  });
  EXPECT_TRUE(testkit::endedWith(run, 1, "Error: x.HLP(3): boom\n"));
}

}  // namespace
