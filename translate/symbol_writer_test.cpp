/*
 * Checks the exact bytes of the symbol list and the warnings that come with it. Each test fills
 * the name table through define, or through lookUpName for a name that is only referenced, then
 * calls symbolFile, which runs writeSymbols into a temporary file and reads it back. Warnings are
 * compared after that call, which fills them.
 */
#include "translate/symbol_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "objstream/object_stream.h"
#include "translate/compilation.h"

namespace {

class SymbolWriterTest : public ::testing::Test {
 protected:
  void define(const std::string& name, std::uint16_t context) {
    defineName(name, context, help);
  }

  // The symbol file's bytes; the texts of its warnings, a line each, are
  // kept in `warnings`.
  std::string symbolFile() {
    std::FILE* file = std::tmpfile();
    // Drops earlier warnings, so that a test may call this twice.
    compilation.diagnostics.clear();
    writeSymbols(file);
    warnings.clear();
    for (const TDiagnostic& warning : compilation.diagnostics)
      warnings += warning.text + "\n";
    std::string bytes;
    std::rewind(file);
    // An int keeps EOF apart from a byte of value 255.
    for (int c; (c = std::fgetc(file)) != EOF;) bytes += static_cast<char>(c);
    std::fclose(file);
    return bytes;
  }

  TCompilation compilation;
  std::stringbuf helpBytes;
  TObjReadWriter help{&helpBytes};
  std::string warnings;
};

TEST_F(SymbolWriterTest, WritesOneConstantPerDefinedName) {
  define("Overview", 4);
  define("Intro", 3);
  EXPECT_EQ(symbolFile(),
            "const\r\n"
            "  hcIntro                = 3,\r\n"
            "  hcOverview             = 4;\r\n");
  EXPECT_EQ(warnings, "");
}

// "Zeta" gets 16 spaces, the names of 20 and 25 characters none; uppercase sorts before lowercase,
// so "alpha" comes last.
TEST_F(SymbolWriterTest, PadsNamesToTwentyCharacters) {
  define("Zeta", 0);
  define("alpha", 65535);
  define("Exactly_twenty_chars", 7);
  define("Twenty_five_characters_xx", 8);
  EXPECT_EQ(symbolFile(),
            "const\r\n"
            "  hcExactly_twenty_chars = 7,\r\n"
            "  hcTwenty_five_characters_xx = 8,\r\n"
            "  hcZeta                 = 0,\r\n"
            "  hcalpha                = 65535;\r\n");
}

TEST_F(SymbolWriterTest, WarnsOncePerUndefinedNameInTableOrder) {
  lookUpName("zz");
  lookUpName("B");
  lookUpName("B");
  define("M", 5);
  EXPECT_EQ(symbolFile(),
            "const\r\n"
            "  hcM                    = 5;\r\n");
  EXPECT_EQ(warnings,
            "Unresolved forward reference \"B\"\n"
            "Unresolved forward reference \"zz\"\n");
}

// An entry that is only referenced returns before firstLine is used, so not even "const" is
// written.
TEST_F(SymbolWriterTest, NoDefinedNameGivesAnEmptyFile) {
  EXPECT_EQ(symbolFile(), "");
  lookUpName("never");
  EXPECT_EQ(symbolFile(), "");
  EXPECT_EQ(warnings, "Unresolved forward reference \"never\"\n");
}

}  // namespace
