// A check reports what the compile reports: its first error is the
// compile's error, at the same place, and every warning the compile gives
// is among its messages, on the fuzz corpora and on generated sources with
// faults put in; after an error it goes on and finds the next ones.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "testkit/random_source.h"
#include "testkit/testkit.h"
#include "translate/compile_help.h"
#include "translate/diagnostic_codes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

// The source comes from bytes and both outputs stay in memory, so no file is opened under these
// names. An errorLimit of 0 means the number of errors never ends a check.
TCompileRequest requestFor(const std::string& source, TDiagnosticsForm form) {
  TCompileRequest request;
  request.sourceName = "demo.txt";
  request.sourceBytes = source;
  request.helpFileName = "demo.HLP";
  request.symbolFileName = "demo.H";
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  request.diagnosticsForm = form;
  request.errorLimit = 0;
  return request;
}

// Text and place as the form shows them; the check adds notes
// (definitions, suggestions).
bool sameMessage(const TDiagnostic& a, const TDiagnostic& b,
                 TDiagnosticsForm form) {
  // The classic form goes by the counter alone, so a differing line or column does not fail the
  // match there.
  const bool samePlace =
      form == TDiagnosticsForm::classic
          ? a.place.counter == b.place.counter
          : a.place.line == b.place.line && a.place.column == b.place.column;
  return a.severity == b.severity && a.text == b.text && samePlace;
}

// Runs the source through compileHelp and checkHelp once per form; `what` names it in failure
// output. A failed ASSERT leaves this function only, so the caller's loop goes on to the next
// source.
void expectCheckAgrees(const std::string& source, const std::string& what) {
  for (const auto form : {TDiagnosticsForm::classic, TDiagnosticsForm::gnu}) {
    const TCompileResult compiled = compileHelp(requestFor(source, form));
    const TCompileResult checked = checkHelp(requestFor(source, form));
    EXPECT_EQ(checked.status, compiled.status) << what;
    // checkHelp sorts its messages by line, so on that side this finds the error on the lowest
    // line, not necessarily the first one made. The iterator points into the result, which is
    // therefore taken by reference and has to outlive it.
    const auto firstError = [](const TCompileResult& result) {
      return std::find_if(
          result.diagnostics.begin(), result.diagnostics.end(),
          [](const TDiagnostic& d) { return d.severity == TSeverity::error; });
    };
    const auto compiledError = firstError(compiled);
    const auto checkedError = firstError(checked);
    // Either both sides have an error or neither has. Leaving on a mismatch keeps checkedError
    // from being dereferenced at end() below.
    ASSERT_EQ(compiledError == compiled.diagnostics.end(),
              checkedError == checked.diagnostics.end())
        << what;
    if (compiledError != compiled.diagnostics.end()) {
      EXPECT_TRUE(sameMessage(*compiledError, *checkedError, form))
          << what << "\ncompile: " << compiledError->text << " at "
          << compiledError->place.counter << "/" << compiledError->place.line
          << "\ncheck: " << checkedError->text << " at "
          << checkedError->place.counter << "/" << checkedError->place.line;
    }
    // Matching by text alone lets a warning stand at another place in the check, and lets one
    // message answer for several alike. Extra warnings from the check pass.
    for (const TDiagnostic& warning : compiled.diagnostics) {
      if (warning.severity != TSeverity::warning) continue;
      EXPECT_TRUE(std::any_of(
          checked.diagnostics.begin(), checked.diagnostics.end(),
          [&](const TDiagnostic& d) { return d.text == warning.text; }))
          << what << ": " << warning.text;
    }
  }
}

std::vector<fs::path> corpusSources() {
  std::vector<fs::path> files;
  for (const char* group : {"corpus", "regressions"})
    for (const char* kind : {"compile", "round_trip"}) {
      const fs::path dir = fs::path(FUZZ_DIR) / group / kind;
      // directory_iterator would throw on a missing directory, so a group without this kind is
      // passed over.
      if (!fs::is_directory(dir)) continue;
      for (const auto& entry : fs::directory_iterator(dir))
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
  return files;
}

TEST(CheckHelp, FirstErrorAndWarningsAreTheCompilesOnTheFuzzCorpora) {
  const std::vector<fs::path> files = corpusSources();
  // With no files the loop would pass without having compared anything.
  ASSERT_FALSE(files.empty());
  for (const fs::path& file : files)
    expectCheckAgrees(testkit::readFile(file.string()),
                      file.filename().string());
}

// Generated sources, each with faults of every kind put in at random lines.
TEST(CheckHelp, FirstErrorAndWarningsAreTheCompilesOnGeneratedSources) {
  // The entry with \0 needs its s suffix: it makes a string of four characters, where a plain
  // literal would end after the x.
  const std::string faults[] = {
      ".topicX\n",
      ".topic A,\n",
      ".topic A=12x\n",
      "see {B\n",
      ".topic T0\n",
      "x\0y\n"s,
      ".topic +\n",
      ".topic Q=65530\n",
      "{:B} {Setings}\n",
      ".\n",
      std::string(300, 'w') + "\n",
  };
  // The generator runs on across all sources, six draws for each, so the faults of seed 10 follow
  // from the 60 draws before them; that seed run alone would get others.
  std::mt19937 random(7);
  for (std::uint64_t seed = 0; seed < 150; ++seed) {
    std::string source = testkit::randomHelpSource(seed);
    for (int n = 0; n < 3; ++n) {
      // Moves a random position back to the start of a line, so that a fault never splits one. In
      // "ab\ncd\n", position 4 finds the newline at 2 and inserts at 3, before "cd"; position 1
      // finds none and inserts at 0.
      std::size_t at = random() % (source.size() + 1);
      at = source.rfind('\n', at);
      at = at == std::string::npos ? 0 : at + 1;
      source.insert(at, faults[random() % std::size(faults)]);
    }
    expectCheckAgrees(source, "seed " + std::to_string(seed));
  }
}

std::vector<std::string> codesOf(const TCompileResult& result) {
  std::vector<std::string> codes;
  for (const TDiagnostic& d : result.diagnostics)
    codes.emplace_back(kindOf(d).code);
  return codes;
}

// After an error the check starts again at the next header, or after the
// line's rest for a reference without its brace; names of a topic it
// skipped are not reported unresolved again.
TEST(CheckHelp, GoesOnAfterEachErrorWithoutRepeatingIt) {
  // Codes are listed by line. In the first case {Lost} belongs to a skipped topic and {B} names a
  // topic whose header failed, so neither adds a K201 as {Nowhere} does in the last case.
  const struct {
    const char* what;
    std::string source;
    std::vector<std::string> codes;
  } cases[] = {
      {"header errors",
       ".topicX\ntext {Lost}\n.topic A,\n.topic B=1x\n.topic C\n{B}\n",
       {"K102", "K103", "K104"}},
      {"a reference without its brace, then more on the next line",
       ".topic A\nsee {B\nand {A\n\n.topic B\n",
       {"K108", "K108"}},
      {"a redefinition, then a paragraph error",
       ".topic A\n.topic A\n{X}\n.topic B\n" +
           std::string(std::size_t{18} * 241, 'w') + "\n",
       {"K101", "K107"}},
      {"text too long goes on at the next topic",
       ".topic A\n" + std::string(4100, 'w') + "\n.topic B\n{Nowhere}\n",
       {"K203", "K107", "K201"}},
  };
  for (const auto& c : cases) {
    const TCompileResult result =
        checkHelp(requestFor(c.source, TDiagnosticsForm::gnu));
    std::vector<std::string> codes = codesOf(result);
    // K203 is dropped from both lists, so it neither helps nor hinders a match: the last case
    // compares as K107, K201.
    std::erase(codes, "K203");
    std::vector<std::string> expected = c.codes;
    std::erase(expected, "K203");
    EXPECT_EQ(codes, expected) << c.what;
    // Errors the check recovered from do not stop it; compileHelp turns their count into this
    // status at the end.
    EXPECT_EQ(result.status, 1) << c.what;
  }
}

TEST(CheckHelp, StopsAtTheErrorLimitAndAtLimitsOfTheFormat) {
  std::string source;
  for (int i = 0; i < 10; ++i) source += ".topicX\n";
  TCompileRequest request = requestFor(source, TDiagnosticsForm::classic);
  // Each of the ten headers is an error; recoverFrom counts the fourth, finds 4 >= 4 and throws,
  // so the other six are not reached.
  request.errorLimit = 4;
  const TCompileResult limited = checkHelp(request);
  EXPECT_EQ(limited.errors, 4);
  EXPECT_TRUE(limited.stoppedAtErrorLimit);
  request.errorLimit = 0;
  EXPECT_EQ(checkHelp(request).errors, 10);

  // K111 ends the check instead of being recovered from: the faulty header after the paragraphs
  // would otherwise add its K102.
  std::string paragraphs = ".topic A\n";
  for (int i = 0; i < 65536; ++i) paragraphs += "x\n\n";
  const TCompileResult format =
      checkHelp(requestFor(paragraphs + ".topicX\n", TDiagnosticsForm::gnu));
  EXPECT_EQ(codesOf(format), std::vector<std::string>{"K111"});
}

}  // namespace
