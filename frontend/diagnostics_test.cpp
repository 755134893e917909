/*
 * Checks the exact bytes printDiagnostic writes in the two line forms, and on which stream.
 * capturedOutput points the stream's descriptor at a temporary file while the action runs, then
 * restores it and reads the file back. The classic test runs through a table of cases; the gnu
 * test nests two captures to watch both streams at once.
 */
#include "frontend/diagnostics.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <string>

namespace {

// Everything written to standard output (or another stream) while `action`
// runs.
std::string capturedOutput(const std::function<void()>& action,
                           std::FILE* stream = stdout) {
  // Text still buffered from before must go to the real stream, not into the capture.
  std::fflush(stream);
  std::FILE* capture = std::tmpfile();
  const int savedOutput = dup(fileno(stream));
  dup2(fileno(capture), fileno(stream));
  action();
  // Must come before the descriptor is switched back, or buffered output would miss the capture.
  std::fflush(stream);
  dup2(savedOutput, fileno(stream));
  close(savedOutput);
  // The duplicated descriptor shares its file offset with capture, so the writes have left it at
  // the end.
  std::rewind(capture);
  std::string text;
  for (int c = std::fgetc(capture); c != EOF; c = std::fgetc(capture))
    text += static_cast<char>(c);
  std::fclose(capture);
  return text;
}

struct Case {
  std::int32_t counter;
  const char* fileName;
  TSeverity severity;
  const char* text;
  const char* expected;
};

const Case cases[] = {
    {12, "DEMO.HLP", TSeverity::error, "TOPIC expected",
     "Error: DEMO.HLP(12): TOPIC expected\n"},
    {1, "DEMO.HLP", TSeverity::warning, "w", "Warning: DEMO.HLP(1): w\n"},
    {2147483647, "d.HLP", TSeverity::error, "e",
     "Error: d.HLP(2147483647): e\n"},
    // No line yet: one blank instead of the parentheses.
    {0, "DEMO.HLP", TSeverity::warning, "w", "Warning: DEMO.HLP w\n"},
    {-5, "DEMO.HLP", TSeverity::error, "e", "Error: DEMO.HLP e\n"},
    // No help file name yet either: two blanks after the colon.
    {0, "", TSeverity::error, "File DEMO.TXT not found.",
     "Error:  File DEMO.TXT not found.\n"},
};

TEST(Diagnostics, TheClassicFormShowsTheCounterOfThePlaceAndNoNotes) {
  for (const Case& c : cases) {
    TMessageStyle style;
    style.helpFileName = c.fileName;
    const TDiagnostic message{
        c.severity, c.text, {c.counter, 7, 2}, {{{4, 3, 1}, "gnu only"}}};
    EXPECT_EQ(capturedOutput([&] { printDiagnostic(style, message); }),
              c.expected);
  }
}

TEST(Diagnostics, TheGnuFormNamesSourceLineAndColumnOnStandardError) {
  TMessageStyle style;
  style.form = TDiagnosticsForm::gnu;
  style.sourceFileName = "guide.txt";
  style.helpFileName = "guide.HLP";
  const std::string err = capturedOutput(
      [&] {
        // The inner capture takes standard output and must stay empty; the outer one takes
        // standard error.
        const std::string out = capturedOutput([&] {
          printDiagnostic(style, {TSeverity::error, "e", {4, 7, 2}, {}});
          printDiagnostic(style, {TSeverity::warning,
                                  "w",
                                  {0, 1, 300},
                                  {{{0, 3, 1}, "n"}, {{0, 0, 0}, "m"}}});
          printDiagnostic(style, {TSeverity::warning, "nowhere", {}, {}});
        });
        EXPECT_EQ(out, "");
      },
      stderr);
  EXPECT_EQ(err,
            "guide.txt:7:2: error: e\n"
            "guide.txt:1:300: warning: w\n"
            "guide.txt:3:1: note: n\n"
            "koru: note: m\n"
            "koru: warning: nowhere\n");
}

}  // namespace
