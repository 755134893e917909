// Compiles called in this process give what the program gives: the same
// help file, symbol file, messages and status, once after another and on
// two threads at once, for sources that end in each message the compiler
// can give.
#include "translate/compile_help.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "frontend/diagnostics.h"
#include "testkit/testkit.h"

namespace {

struct TOutcome {
  int status = -1;
  std::string messages;
  std::string help;
  std::string symbols;
  bool operator==(const TOutcome&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TOutcome& outcome) {
  return out << "status " << outcome.status << ", messages\n"
             << outcome.messages << "help file of " << outcome.help.size()
             << " bytes, symbol file\n"
             << outcome.symbols;
}

struct TSourceCase {
  const char* what;
  std::string source;
  bool cForm = false;
};

std::string repeated(const std::string& piece, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += piece;
  return text;
}

std::vector<TSourceCase> sourceCases() {
  std::string manyNames = ".topic A\n";
  for (int i = 0; i <= 16380; ++i)
    manyNames += "{n" + std::to_string(i) + (i % 10 == 9 ? "}\n\n" : "}");
  const std::string warnings =
      "lost\n.topic A=5, B=65536 junk\n{U}" + std::string(300, 'w') +
      "\n.topic C=5\n{U}{U}{U}{U}{U}{U}{U}{U}\n.topic +\n\x1a tail\n";
  return {
      {"clean", ".topic A\nHello {B}\n\n.topic B\nWorld\n"},
      {"every warning", warnings},
      {"not an identifier in the c form", ".topic A\n.topic +\n", true},
      {"keyword", warnings + ".topicX\n"},
      {"definition", ".topic A,\n"},
      {"numeric", "\n\n.topic A=12x\n"},
      {"text too long",
       ".topic A\n" + repeated(std::string(240, 'w') + "\n", 18)},
      {"unterminated", warnings + "see {B\n"},
      {"redefinition", ".topic A\n{A}\n.topic B\n.topic A\n"},
      {"context range", ".topic A\nx\n.topic B=65530\n"},
      {"NUL", ".topic A\nx" + std::string(1, '\0') + "y\n"},
      {"too many names", manyNames},
      {"too many paragraphs", ".topic A\n" + repeated("x\n\n", 65536)},
      {"too many cross references",
       ".topic A\n" + repeated(repeated("{A}", 79) + "{A}\n\n", 820)},
  };
}

// The program's outcome: its messages are standard output in the classic
// form, standard error in the gnu form.
TOutcome programOutcome(const TSourceCase& c, TDiagnosticsForm form,
                        testkit::ScopedTempDir& dir) {
  testkit::writeFile(dir.file("demo.txt"), c.source);
  // A failed run leaves what an earlier one wrote.
  std::filesystem::remove(dir.file("demo.HLP"));
  std::filesystem::remove(dir.file("demo.H"));
  std::vector<std::string> args{"-q", "-f"};
  if (form == TDiagnosticsForm::gnu) args.emplace_back("--diagnostics=gnu");
  if (c.cForm) args.emplace_back("--symbol-form=c");
  for (const char* name : {"demo.txt", "demo.HLP", "demo.H"})
    args.emplace_back(name);
  const testkit::RunResult run = testkit::runKoru(args, "", dir.path());
  const auto written = [&dir](const char* name) {
    return testkit::fileExists(dir.file(name))
               ? testkit::readFile(dir.file(name))
               : std::string();
  };
  return {run.exitCode, form == TDiagnosticsForm::gnu ? run.err : run.out,
          written("demo.HLP"), written("demo.H")};
}

TOutcome libraryOutcome(const TSourceCase& c, TDiagnosticsForm form) {
  TCompileRequest request;
  request.sourceName = "demo.txt";
  request.sourceBytes = c.source;
  request.helpFileName = "demo.HLP";
  request.symbolFileName = "demo.H";
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  request.diagnosticsForm = form;
  if (c.cForm) request.symbolForm = TSymbolStyle::cHeader;
  const TCompileResult result = compileHelp(request);
  const TMessageStyle style{form, request.sourceName, request.helpFileName};
  std::string messages;
  for (const TDiagnostic& message : result.diagnostics)
    messages += formatDiagnostic(style, message);
  return {result.status, messages, result.helpFile, result.symbolFile};
}

class CompileHelp : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const TSourceCase& c : sourceCases())
      for (const auto form : {TDiagnosticsForm::classic, TDiagnosticsForm::gnu})
        expected.push_back({c, form, programOutcome(c, form, dir)});
  }

  struct TExpected {
    TSourceCase source;
    TDiagnosticsForm form;
    TOutcome outcome;
  };

  // Compiles every case in turn, starting at `first`, and gives the
  // outcomes in the order of `expected`.
  std::vector<TOutcome> compileAll(std::size_t first) const {
    std::vector<TOutcome> outcomes(expected.size());
    for (std::size_t n = 0; n < expected.size(); ++n) {
      const TExpected& e = expected[(first + n) % expected.size()];
      outcomes[(first + n) % expected.size()] =
          libraryOutcome(e.source, e.form);
    }
    return outcomes;
  }

  void expectProgramOutcomes(const std::vector<TOutcome>& outcomes) const {
    for (std::size_t n = 0; n < expected.size(); ++n)
      EXPECT_EQ(outcomes[n], expected[n].outcome)
          << expected[n].source.what
          << (expected[n].form == TDiagnosticsForm::gnu ? " (gnu)" : "");
  }

  testkit::ScopedTempDir dir;
  std::vector<TExpected> expected;
};

TEST_F(CompileHelp, CompilesInARowGiveWhatTheProgramGives) {
  // The cases one after the other, then all again: nothing stays behind.
  expectProgramOutcomes(compileAll(0));
  expectProgramOutcomes(compileAll(0));
}

TEST_F(CompileHelp, CompilesOnTwoThreadsAtOnceGiveWhatTheProgramGives) {
  std::vector<TOutcome> first;
  std::vector<TOutcome> second;
  {
    // The threads start at different cases, so that different sources meet.
    std::jthread one([&] { first = compileAll(0); });
    std::jthread two([&] { second = compileAll(expected.size() / 2); });
  }
  expectProgramOutcomes(first);
  expectProgramOutcomes(second);
}

}  // namespace

// Files that cannot be read, written or told apart end the compile with
// the program's message, and nothing of them is left open or made.
TEST(CompileHelpFiles, FaultsOfTheFilesStopWithTheirMessage) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("demo.txt"), ".topic A\nx\n");
  const struct {
    std::string source, help, message;
  } cases[] = {
      {dir.file("missing.txt"), dir.file("a.HLP"),
       "File " + dir.file("missing.txt") + " cannot be read."},
      {dir.file("demo.txt"), dir.file("demo.txt"),
       "File " + dir.file("demo.txt") + " is also the source."},
      {dir.file("demo.txt"), dir.file("none/a.HLP"),
       "File " + dir.file("none/a.HLP") + " cannot be created."},
  };
  for (const auto& c : cases) {
    TCompileRequest request;
    request.sourceName = c.source;
    request.helpFileName = c.help;
    request.symbolFileName = dir.file("a.H");
    const TCompileResult result = compileHelp(request);
    EXPECT_EQ(result.status, 1) << c.message;
    ASSERT_EQ(result.diagnostics.size(), 1u) << c.message;
    EXPECT_EQ(result.diagnostics[0].text, c.message);
    EXPECT_EQ(result.diagnostics[0].severity, TSeverity::error);
  }
  EXPECT_EQ(testkit::readFile(dir.file("demo.txt")), ".topic A\nx\n");
}
