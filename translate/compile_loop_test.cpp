// The whole compiler, called in this process on small sources held in
// memory, its messages in the classic form the program prints.
#include "translate/compile_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "frontend/diagnostics.h"
#include "testkit/help_bytes.h"
#include "testkit/testkit.h"
#include "translate/compile_help.h"

namespace {

using testkit::helpFile;
using testkit::topicRecord;

class CompilerTest : public ::testing::Test {
 protected:
  // Compiles the source as demo.txt into demo.HLP and demo.H in memory;
  // `out` holds the messages as the program prints them.
  testkit::RunResult compile(const std::string& source) {
    TCompileRequest request;
    request.sourceName = "demo.txt";
    request.sourceBytes = source;
    request.helpFileName = "demo.HLP";
    request.symbolFileName = "demo.H";
    request.helpFileInMemory = true;
    request.symbolFileInMemory = true;
    TCompileResult compiled = compileHelp(request);
    TMessageStyle style;
    style.helpFileName = request.helpFileName;
    testkit::RunResult result;
    result.exitCode = compiled.status;
    for (const TDiagnostic& message : compiled.diagnostics)
      result.out += formatDiagnostic(style, message);
    help = std::move(compiled.helpFile);
    symbols = std::move(compiled.symbolFile);
    return result;
  }

  // Compiles and expects a complete, silent run.
  void compileCleanly(const std::string& source) {
    testkit::RunResult result = compile(source);
    EXPECT_EQ(result.exitCode, 0);
    EXPECT_EQ(result.out, "");
  }

  std::string help;
  std::string symbols;
};

TEST_F(CompilerTest, TwoTopicsWithAForwardReference) {
  compileCleanly(".topic A\nHello {B}\n\n.topic B\nWorld\n");
  EXPECT_EQ(testkit::hex(help),
            // header: signature, length - 8 = 123, index at 75
            "4D 55 50 4B 7B 00 00 00 4B 00 00 00 "
            // topic A at 12: one wrapped paragraph "Hello B ", one link
            // (target 4 after the patch, start 7, span 1)
            "02 5B 0A 54 48 65 6C 70 54 6F 70 69 63 01 00 08 00 01 00 "
            "48 65 6C 6C 6F 20 42 20 01 00 04 00 07 00 01 5D "
            // topic B at 47: "World "
            "02 5B 0A 54 48 65 6C 70 54 6F 70 69 63 01 00 06 00 01 00 "
            "57 6F 72 6C 64 20 00 00 5D "
            // index: ten slots, 3 -> 12, 4 -> 47
            "02 5B 0A 54 48 65 6C 70 49 6E 64 65 78 0A 00 "
            "FF FF FF FF FF FF FF FF FF FF FF FF 0C 00 00 00 2F 00 00 00 "
            "FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF FF 5D");
  EXPECT_EQ(symbols,
            "const\r\n"
            "  hcA                    = 3,\r\n"
            "  hcB                    = 4;\r\n");
}

TEST_F(CompilerTest, BackwardAndOwnReferencesAreWrittenDirectly) {
  compileCleanly(".topic A\nx\n.topic B, C\n{A} {C} {B}\n");
  EXPECT_EQ(help, helpFile({topicRecord({{"x ", true}}),
                            topicRecord({{"A C B ", true}},
                                        {{3, 1, 1}, {5, 3, 1}, {4, 5, 1}})},
                           {{3, 0}, {4, 1}, {5, 1}}));
}

// One case per message the translation can give; each ends the run at the
// line shown, leaving an empty symbol file and a help file without header.
TEST_F(CompilerTest, MessageCatalogue) {
  const std::string line240(240, 'w');
  std::string eighteenLines;
  for (int i = 0; i < 18; ++i) eighteenLines += line240 + "\n";
  std::string manyNames = ".topic A\n";
  for (int i = 0; i <= 16380; ++i)
    manyNames += "{n" + std::to_string(i) + (i % 10 == 9 ? "}\n\n" : "}");
  struct Case {
    const char* name;
    std::string source;
    std::string message;
  } cases[] = {
      {"keyword", ".topic A\n.topicX\n", "Error: demo.HLP(2): TOPIC expected"},
      {"name", ".topic A,\n", "Error: demo.HLP(1): Expected topic definition"},
      {"number", "\n\n.topic A=12x\n", "Error: demo.HLP(3): Expected numeric"},
      {"text limit", ".topic A\n" + eighteenLines,
       "Error: demo.HLP(19): Text too long"},
      {"brace", ".topic A\nsee {B\n",
       "Error: demo.HLP(2): Unterminated topic reference."},
      // The names are defined after the topic's text has been read; the
      // counter has by then given back the lines read ahead.
      {"same header", ".topic A, A\ntext\n",
       "Error: demo.HLP(1): Redefinition of A"},
      {"later header", ".topic A\nx\n.topic A\ny\n",
       "Error: demo.HLP(3): Redefinition of A"},
      // The index holds context numbers up to 65529.
      {"context range", ".topic A\nx\n.topic B=65530\n",
       "Error: demo.HLP(3): Context number 65530 out of range"},
      // Link targets are looked up when the topic is written, after its
      // text has been read.
      {"too many names", manyNames,
       "Error: demo.HLP(3276): Too many topic names"},
  };
  for (const Case& c : cases) {
    testkit::RunResult result = compile(c.source);
    EXPECT_EQ(result.exitCode, 1) << c.name;
    EXPECT_EQ(result.out, c.message + "\n") << c.name;
    EXPECT_EQ(symbols, "") << c.name;
    EXPECT_NE(help.substr(0, 4), "MUPK") << c.name;
  }
}

// A topic record counts its paragraphs and its cross references in 16 bits:
// 65535 of each fit, and one more is an error at the line that brings it.
TEST_F(CompilerTest, TopicCountsStopAt65535) {
  const auto paragraphs = [](int count) {
    std::string source = ".topic A\n";
    for (int i = 0; i < count; ++i) source += "x\n\n";
    return source;
  };
  // Lines of 80 references, each its own paragraph, as text stays below
  // the paragraph limit.
  const auto references = [](int count) {
    std::string source = ".topic A\n";
    for (int i = 0; i < count; ++i) source += i % 80 == 79 ? "{A}\n\n" : "{A}";
    return source + "\n";
  };
  // The count field: paragraphs right after the record's start, links
  // before the 5-byte link entries that end the topic's record, which ends
  // where the index begins.
  const auto countAt = [this](std::size_t at) {
    return testkit::hex(help.substr(at, 2));
  };
  const auto indexAt = [this] {
    std::size_t at = 0;
    for (std::size_t i = 4; i-- > 0;)
      at = at << 8 | static_cast<unsigned char>(help[8 + i]);
    return at;
  };
  compileCleanly(paragraphs(65535));
  EXPECT_EQ(countAt(12 + testkit::recordStart("THelpTopic").size()), "FF FF");
  compileCleanly(references(65535));
  EXPECT_EQ(countAt(indexAt() - 1 - std::size_t{5} * 65535 - 2), "FF FF");

  const struct {
    std::string source;
    std::string message;
  } pastTheLimit[] = {
      // The 65536th paragraph starts at line 1 + 2 * 65536 - 1.
      {paragraphs(65536), "Error: demo.HLP(131072): Too many paragraphs"},
      // 819 full lines of references at lines 2 to 1638, then the last one.
      {references(65536), "Error: demo.HLP(1640): Too many cross references"},
  };
  for (const auto& c : pastTheLimit) {
    const testkit::RunResult result = compile(c.source);
    EXPECT_EQ(result.exitCode, 1) << c.message;
    EXPECT_EQ(result.out, c.message + "\n");
    EXPECT_EQ(symbols, "") << c.message;
  }
}

// References never defined are warnings: the run completes, and each link
// keeps the placeholder target -1.
TEST_F(CompilerTest, UndefinedReferencesAreWarningsOnly) {
  const struct {
    const char* name;
    std::string source;
    std::string warnings;
    std::string help;  // empty: not compared
    std::string symbols;
  } cases[] = {
      {"each name once, in name order", ".topic A\n{B} {zz} {B}\n",
       "Warning: demo.HLP Unresolved forward reference \"B\"\n"
       "Warning: demo.HLP Unresolved forward reference \"zz\"\n",
       helpFile({topicRecord({{"B zz B ", true}},
                             {{-1, 1, 1}, {-1, 3, 2}, {-1, 6, 1}})},
                {{3, 0}}),
       "const\r\n  hcA                    = 3;\r\n"},
      // The line counter has reached the blank lines after the last topic.
      {"line counter at the end", ".topic A\n{B}\n.topic C\nx\ny\n\n\n",
       "Warning: demo.HLP(6): Unresolved forward reference \"B\"\n", "",
       "const\r\n  hcA                    = 3,\r\n"
       "  hcC                    = 4;\r\n"},
      // Names are case-sensitive, and a target is taken verbatim, blanks
      // included.
      {"targets verbatim", ".topic Foo\n{foo} {x: Foo} {Foo}\n",
       "Warning: demo.HLP Unresolved forward reference \" Foo\"\n"
       "Warning: demo.HLP Unresolved forward reference \"foo\"\n",
       helpFile({topicRecord({{"foo x Foo ", true}},
                             {{-1, 1, 3}, {-1, 5, 1}, {3, 7, 3}})},
                {{3, 0}}),
       "const\r\n  hcFoo                  = 3;\r\n"},
  };
  for (const auto& c : cases) {
    const testkit::RunResult result = compile(c.source);
    EXPECT_EQ(result.exitCode, 0) << c.name;
    EXPECT_EQ(result.out, c.warnings) << c.name;
    if (!c.help.empty()) {
      EXPECT_EQ(help, c.help) << c.name;
    }
    EXPECT_EQ(symbols, c.symbols) << c.name;
  }
}

TEST_F(CompilerTest, TextBeforeTheFirstHeaderIsATopicWithoutName) {
  const testkit::RunResult result =
      compile("Dropped first line\nkept\n\n.topic A\nx\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out,
            "Warning: demo.HLP(1): Text before the first topic header is "
            "lost\n");
  EXPECT_EQ(help, helpFile({topicRecord({{"kept ", true}}),
                            topicRecord({{"x ", true}})},
                           {{3, 1}}));
  EXPECT_EQ(symbols, "const\r\n  hcA                    = 3;\r\n");
}

TEST_F(CompilerTest, EmptySourcesGiveOneEmptyTopic) {
  for (const char* source : {"", "\n", "\n\n\n", "\r\n\r\n"}) {
    compileCleanly(source);
    EXPECT_EQ(help, helpFile({topicRecord({})}, {})) << source;
    EXPECT_EQ(symbols, "") << source;
  }
}

TEST_F(CompilerTest, SeveralNamesShareOneTopic) {
  compileCleanly(".topic A, B=10, C\n\n\ntext\n\n\n.topic D\n");
  EXPECT_EQ(help,
            helpFile({topicRecord({{"\n\ntext ", true}}), topicRecord({})},
                     {{3, 0}, {10, 0}, {11, 0}, {12, 1}}));
  EXPECT_EQ(symbols,
            "const\r\n"
            "  hcA                    = 3,\r\n"
            "  hcB                    = 10,\r\n"
            "  hcC                    = 11,\r\n"
            "  hcD                    = 12;\r\n");
}

// The index's table takes its size from the highest number, whichever
// topic gives it, and a number given twice points at the later topic.
TEST_F(CompilerTest, TheIndexHoldsTheLastTopicOfEachNumber) {
  EXPECT_EQ(
      compile(".topic A=20\na\n.topic B=5\nb\n.topic C=20, D\nc\n").exitCode,
      0);
  EXPECT_EQ(help,
            helpFile({topicRecord({{"a ", true}}), topicRecord({{"b ", true}}),
                      topicRecord({{"c ", true}})},
                     {{5, 1}, {20, 2}, {21, 2}}));
}

TEST_F(CompilerTest, WrappedAndFixedParagraphs) {
  compileCleanly(
      ".topic A\n"
      "Some {wrapped:B}\n"
      "text.\n"
      "  fixed {one}\n"
      "  two\n"
      "\n"
      "after\n"
      ".topic B\n"
      ".topic one\n");
  EXPECT_EQ(help, helpFile({topicRecord({{"Some wrapped text. ", true},
                                         {"  fixed one\n  two\n", false},
                                         {"\nafter ", true}},
                                        {{4, 6, 7}, {5, 28, 3}}),
                            topicRecord({}), topicRecord({})},
                           {{3, 0}, {4, 1}, {5, 2}}));
}

TEST_F(CompilerTest, CrLfAndLfSourcesCompileAlike) {
  const std::string lf = ".topic A\nHello {B}\n\n.topic B\n  World\n  again\n";
  compileCleanly(lf);
  const std::string lfHelp = help, lfSymbols = symbols;
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  compileCleanly(crlf);
  EXPECT_EQ(help, lfHelp);
  EXPECT_EQ(symbols, lfSymbols);
}

TEST_F(CompilerTest, LongLinesAreSplitAt255Characters) {
  const std::string l255(255, 'a'), l300(300, 'b');
  const testkit::RunResult result =
      compile(".topic A\n" + l255 + "\nnext\n" + l300 + "\n");
  // One warning per physical line, counted as the reader counts.
  EXPECT_EQ(result.out,
            "Warning: demo.HLP(2): Line of 255 characters or more is split\n"
            "Warning: demo.HLP(5): Line of 255 characters or more is "
            "split\n");
  // The line end of a 255-character line is read as an empty line of its
  // own, which ends the paragraph; the rest of a longer line continues it.
  EXPECT_EQ(help, helpFile({topicRecord({{l255 + " ", true},
                                         {"\nnext " + std::string(255, 'b') +
                                              " " + std::string(45, 'b') + " ",
                                          true}})},
                           {{3, 0}}));
}

TEST_F(CompilerTest, SeventeenLinesOf240CharactersFit) {
  std::string source = ".topic A\n";
  std::string text;
  for (int i = 0; i < 17; ++i) {
    source += std::string(240, 'w') + "\n";
    text += std::string(240, 'w') + " ";
  }
  compileCleanly(source);
  EXPECT_EQ(text.size(), 4097u);
  EXPECT_EQ(help, helpFile({topicRecord({{text, true}})}, {{3, 0}}));
}

TEST_F(CompilerTest, ALastLineWithoutLineEndIsNotLost) {
  for (const std::string source :
       {".topic A\nHello {B}\n\n.topic B\nWorld", ".topic A\nx\n.topic B",
        ".topic A\n{C}\n  fixed", ".topic A\n\x1a"}) {
    EXPECT_EQ(compile(source + "\n").exitCode, 0);
    const std::string withLineEnd = help, symbolsWithLineEnd = symbols;
    EXPECT_EQ(compile(source).exitCode, 0);
    EXPECT_EQ(help, withLineEnd) << source;
    EXPECT_EQ(symbols, symbolsWithLineEnd) << source;
  }
}

}  // namespace
