// The decompiler's promise, checked against the real binaries: for every
// source koru compiles, compiling the decompiled help file gives the same
// help file and, with the symbol file, the same symbol file.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "testkit/random_source.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

enum class TNames { fromSymbolFile, invented };

struct TRoundTrip {
  bool compiled = false;  // koru took the source
  std::string failure;    // empty when the property holds
};

// The --symbol-form option that koru-decompile says the recompile needs.
std::string formNamed(const std::string& err) {
  const std::string option = "--symbol-form=";
  const std::size_t at = err.find(option);
  if (at == std::string::npos) return {};
  return err.substr(at, err.find_first_of(" \n", at) - at);
}

// compile -> decompile -> compile, in a fresh directory. `options` go to
// the first compilation; the second gets the symbol form the decompiler
// names.
TRoundTrip roundTrip(const std::string& source, TNames names,
                     const std::vector<std::string>& options = {}) {
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("source.txt"), source);
  // Without names the symbol file is written under another name, so the
  // decompiler finds none beside the help file.
  const std::string symbols = names == TNames::invented ? "other.H" : "a.H";
  std::vector<std::string> firstArgs = options;
  for (const char* arg : {"source.txt", "a.HLP"}) firstArgs.push_back(arg);
  firstArgs.push_back(symbols);
  testkit::RunResult first = testkit::runKoru(firstArgs, "", dir.path());
  if (first.exitCode != 0) return {};
  std::vector<std::string> args = {"a.HLP", "-o", "back.txt"};
  testkit::RunResult back =
      testkit::runProgram(DECOMPILE_BIN, args, "", dir.path());
  if (back.exitCode != 0)
    return {true, "koru-decompile ended with " + std::to_string(back.exitCode) +
                      ": " + back.err};
  fs::create_directory(dir.file("again"));
  std::vector<std::string> secondArgs;
  if (const std::string form = formNamed(back.err); !form.empty())
    secondArgs.push_back(form);
  for (const char* arg : {"../back.txt", "a.HLP"}) secondArgs.push_back(arg);
  secondArgs.push_back(symbols);
  testkit::RunResult second =
      testkit::runKoru(secondArgs, "", dir.file("again"));
  if (second.exitCode != 0)
    return {true, "the decompiled source does not compile: " + second.out};
  if (testkit::readFile(dir.file("a.HLP")) !=
      testkit::readFile(dir.file("again/a.HLP")))
    return {true, "the help files differ"};
  if (names == TNames::fromSymbolFile &&
      testkit::readFile(dir.file(symbols)) !=
          testkit::readFile(dir.file("again/" + symbols)))
    return {true, "the symbol files differ"};
  return {true, {}};
}

void expectRoundTrip(const std::string& what, const std::string& source,
                     TNames names = TNames::fromSymbolFile,
                     const std::vector<std::string>& options = {}) {
  TRoundTrip result = roundTrip(source, names, options);
  EXPECT_TRUE(result.compiled) << what << ": koru refuses the source";
  EXPECT_EQ(result.failure, "") << what;
}

std::vector<fs::path> filesIn(const fs::path& dir) {
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(dir))
    if (entry.is_regular_file()) files.push_back(entry.path());
  return files;
}

// One construct each, in the forms that are easy to get wrong.
struct TSourceCase {
  const char* what;
  std::string source;
};

const TSourceCase constructCases[] = {
    {"names out of order, explicit and repeated numbers",
     ".topic B=20, A\nb\n.topic C=5\nc {B} {A}\n.topic D=20\nd\n.topic E\n"},
    {"several names, one number taken twice",
     ".topic A=7, B=7, C\nx\n.topic D=7\ny {B}\n"},
    {"undefined references and placeholders named like topics",
     ".topic A\n{Nowhere} {A:Missing} {see it:Nowhere}\n.topic Missing2\n"},
    {"every brace case",
     ".topic A\n{{ {{{ {{{{ {{x} {{{A} {{{{A} a{{\n{a}{A} {} {:A} a}b "
     "{x:A}{{\n{{{{{\n"},
    {"empty references that step back over braces the scan left behind",
     ".topic A\n{{{{}}} {{{{}}{ x{{{{}}x} {a{{}}} {a{{}}{ {}{{{{}}} "
     "{a{{{}}}} {a{{:A}}x}\n{{{{{{}}}}}\n\nnext {A} {{{{}}{{{{}}}}\n"
     "{{{{{{{{{{{{{{{{}{{{{{{}}}}x}\n"},
    {"steps back into reference texts and after empty references, which "
     "only trying bytes out untangles",
     ".topic A\n{{{{}{{{}}}} {z{}{{{}}} {B{{{}}}{{{}}\x10\x90\xff}\xff}}}"
     " {B{{}{{{}}}\xff}{\xff}}} {B{{{}{{{}}}}}{B{{}}\xff\xa0}}}}c}0\n"},
    {"reference texts with blanks, colons after the brace, byte 255",
     ".topic A\n{a b c:A}: x {\xff:A} {\xff} \xff\n"},
    {"empty lines before, between and after paragraphs",
     ".topic A\n\n\nfirst\n\n\n second\n third\n\nfourth\n\n\n"},
    {"text before the first header",
     "dropped\n\nkept {A}\n fixed\n.topic A\ntext\n"},
    {"only text before any header", "dropped\nkept\n"},
    {"empty source", ""},
    {"byte-26 lines start topics without a name",
     ".topic A\na\n\x1a junk\nnameless {A}\n\x1a\n.topic B\nb\n\x1a\n"},
    {"CR LF and CR CR LF line ends",
     ".topic A\r\nline\r\r\n more\r\r\n\r\nlast\r\n"},
    {"lone carriage returns inside lines", ".topic A\na\rb\r c\n x\ry\r\n"},
    {"topics without text", ".topic A\n.topic B\n\n\n.topic C\n"},
    {"punctuation and digit names",
     ".topic +, 123, =\n{+} {x:123} {=}\n.topic ,=9\n{,}\n"},
    {"a full stop and byte 26 after a run of blanks",
     ".topic A\nword   .dot  \x1a x .\n"},
    {"the largest context number", ".topic A=65529, B=0\n{A} {B}\n"},
};

// Lines that fit only when written as tightly as the source has them:
// headers with names placed and ordered as there, each a name or a number
// too long for any other place, and references with short targets.
const std::string longName(245, 'x');
const std::string sixty(60, 'n');
const TSourceCase headerCases[] = {
    {"a number's names in two topics, one of them too long for both",
     ".topic d,+,9=3\n.topic " + longName + "\n"},
    {"a header that needs the number its topic's first name gets",
     ".topic a\n.topic b, " + longName.substr(2) + "=3\n.topic " + longName +
         "\n"},
    {"two runs of numbers in one header", ".topic " + sixty + "A=5," + sixty +
                                              "B," + sixty + "C=5," + sixty +
                                              "D\n"},
    {"no blank after the keyword before a name of one character",
     ".topic+," + longName + "xx\n"},
    {"a number 0 written as nothing at the end of a full header",
     ".topic " + longName + "xx=\n"},
    {"the topic the index gives a number keeping its short name, not the "
     "first",
     ".topic " + std::string(200, '0') + "=3\n.topic z=3," +
         std::string(200, '1') + "\n"},
    {"names that fit only where each move alone makes another header too "
     "long",
     ".topic " + std::string(200, '3') + "," + std::string(30, 'c') +
         ",ss=10\n.topic 9=3," + std::string(240, 't') + "=10\n.topic " +
         std::string(120, 'j') + "=10," + std::string(100, 'x') +
         "=5\n.topic " + std::string(240, 'b') + "\n"},
    {"names that fit only in one order, which hands the next header its "
     "number",
     ".topic a=3," + std::string(30, 'i') + "=5," + std::string(60, 'l') +
         "=4\n.topic abcde," + std::string(240, '8') + "=\n.topic ac," +
         std::string(240, '9') + "\n.topic " + std::string(120, 'y') + "=3\n"},
    {"a header that must end on a name the running number does not put "
     "last",
     ".topic*=10\n.topic b0=10," + std::string(240, '1') + "\n.topic " +
         std::string(240, '7') + ",_y,ll=3\n"},
    {"a hundred names of one number, two at most to a header",
     [] {
       std::string source;
       for (int i = 0; i < 100; ++i)
         source += ".topic n" + std::to_string(i) + "_" +
                   std::string(110, 'x') + "=3\ntext\n";
       return source;
     }()},
    {"a number's names that fit only spread over the topics before its "
     "last",
     ".topic d,0=3\n.topic 0000000=3\n.topic " + std::string(235, '0') + "=3"},
    // References at the limit: the shortest way to write the target.
    {"a placeholder whose text is a name, on a full line",
     ".topic A,B\ne{B:}" + std::string(250, 'x') + "\n"},
    {"a number's shortest name as the target, on a full line",
     ".topic A" + sixty + "=3, B=3\n{x:B}" + std::string(250, 'x') + "\n"},
    {"a reference to the name that is byte 255, as itself",
     ".topic\xff\n" + std::string(12, '0') + "{\xff}" + std::string(239, '0')},
    // Braces only trying bytes out untangles: written no longer than here.
    {"a tangle of braces on a fixed line near the limit",
     ".topic A\n " + std::string(200, 'x') +
         " y{{{\x8a{{{{}{{{{{{}}}}}}xxxed " + std::string(20, 'x') + "\n"},
};

TEST(RoundTrip, EveryConstruct) {
  for (const TSourceCase& c : constructCases) expectRoundTrip(c.what, c.source);
}

// A symbol file in the C form: the decompiler reads its names and names
// the form, and the recompile with that form gives the same header byte for
// byte.
// (koru refuses names that are no C identifiers in that form.)
TEST(RoundTrip, SymbolFileInTheCForm) {
  int compiled = 0;
  for (const TSourceCase& c : constructCases) {
    TRoundTrip result =
        roundTrip(c.source, TNames::fromSymbolFile, {"--symbol-form=c"});
    compiled += result.compiled;
    EXPECT_EQ(result.failure, "") << c.what;
  }
  EXPECT_GT(compiled, 10);
}

TEST(RoundTrip, LinesAtTheLimit) {
  for (const TSourceCase& c : headerCases) expectRoundTrip(c.what, c.source);
}

// Lines at and around the 255 characters the reader takes at a time.
TEST(RoundTrip, LongLines) {
  for (const std::size_t length : {253u, 254u, 255u, 256u, 300u, 510u, 511u}) {
    const std::string word(length, 'w');
    std::string blanks;
    for (std::size_t i = 0; i < length; ++i) blanks += i % 7 == 6 ? ' ' : 'b';
    for (const std::string& text : {word, blanks, " " + word, " " + blanks}) {
      for (const char* end : {"\n", "\r\r\n"}) {
        // Followed by wrapped text, fixed text, an empty line and a header.
        std::string source;
        for (const char* after : {"next\n", " fixed\n", "\nafter\n", ""})
          source += ".topic T" + std::to_string(source.size()) + "\n" + text +
                    end + after;
        expectRoundTrip(std::to_string(length) + " characters", source);
      }
    }
  }
}

TEST(RoundTrip, Guide) {
  expectRoundTrip(
      "guide.txt",
      testkit::readFile(
          (fs::path(PROJECT_DIR) / "examples" / "guide.txt").string()));
}

// Sources the fuzzer starts from; some are refused by koru on purpose.
TEST(RoundTrip, FuzzCorpus) {
  for (const fs::path& file :
       filesIn(fs::path(PROJECT_DIR) / "fuzz" / "corpus" / "compile")) {
    TRoundTrip result =
        roundTrip(testkit::readFile(file.string()), TNames::fromSymbolFile);
    EXPECT_EQ(result.failure, "") << file.filename();
  }
}

// The benchmark's sources at small sizes, with topics of more than 64 KB,
// links forward and backward; bench/decompile runs them at full size.
TEST(RoundTrip, BenchSources) {
  testkit::ScopedTempDir dir;
  // At 1 MB each source has a topic of about 100 KB.
  for (const char* variant : {"", "--backward", "--forward", "--manual"}) {
    std::vector<std::string> args = {"1000000", "3"};
    if (*variant != '\0') args.push_back(variant);
    testkit::RunResult gen =
        testkit::runProgram(GEN_HELP_SOURCE, args, "", dir.path());
    ASSERT_EQ(gen.exitCode, 0) << gen.err;
    expectRoundTrip(std::string("bench source ") + variant, gen.out);
  }
}

// Invented names keep the help file the same.
TEST(RoundTrip, WithoutSymbolFile) {
  for (const TSourceCase& c : constructCases)
    expectRoundTrip(c.what, c.source, TNames::invented);
}

class RandomSources : public testing::TestWithParam<int> {};

TEST_P(RandomSources, RoundTrip) {
  constexpr int perGroup = 60;
  int compiled = 0;
  for (int i = 0; i < perGroup; ++i) {
    const std::uint64_t seed =
        static_cast<std::uint64_t>(GetParam()) * perGroup +
        static_cast<std::uint64_t>(i);
    const TNames names =
        seed % 5 == 4 ? TNames::invented : TNames::fromSymbolFile;
    TRoundTrip result = roundTrip(testkit::randomHelpSource(seed), names);
    compiled += result.compiled;
    // An invented name can be longer than the one it stands for, and so
    // push a line past what koru reads as one; that is said, not hidden.
    if (names == TNames::invented &&
        result.failure.find("a line longer than 255 characters") !=
            std::string::npos)
      continue;
    EXPECT_EQ(result.failure, "") << "seed " << seed << ":\n"
                                  << testkit::randomHelpSource(seed);
  }
  // The generator is meant to write sources koru takes.
  EXPECT_GT(compiled, perGroup * 3 / 4);
}

INSTANTIATE_TEST_SUITE_P(Seeds, RandomSources, testing::Range(0, 5));

}  // namespace
