/*
 * Checks TSymbolFile from both sides: most tests parse text held in memory under the made-up path
 * "x.H", while the last two read from a temporary directory. The cases cover the accepted layouts,
 * the form reported, look-ups, the exact wording of refusals, and which kinds and sizes of file
 * each origin lets through.
 */
#include "helpfile/symbol_file.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

// Reduces parsed text to pairs of name and context in file order, so a case can be compared in one
// step. Text that is refused throws out of here and fails the test.
std::vector<std::pair<std::string, int>> namesIn(std::string_view text) {
  std::vector<std::pair<std::string, int>> names;
  const TSymbolFile file("x.H", text);
  for (const TSymbol& s : file.symbols()) names.emplace_back(s.name, s.context);
  return names;
}

TEST(SymbolFile, ReadsBothFormsLeniently) {
  using Names = std::vector<std::pair<std::string, int>>;
  // 65535 is the largest context number parse accepts, so every layout that expects this pair also
  // tries the upper bound.
  const Names two = {{"Guide", 1}, {"Contents", 65535}};
  const struct {
    const char* name;
    std::string text;
    Names names;
  } cases[] = {
      {"koru's const form",
       "const\r\n  hcGuide                = 1,\r\n"
       "  hcContents             = 65535;\r\n",
       two},
      {"LF and odd white space",
       "const\n\thcGuide=1 ,\n\n   hcContents\t=\t65535\n;", two},
      {"C header",
       "#ifndef GUIDE_H\n#define GUIDE_H\n/* topics */\nenum {\n"
       "  hcGuide = 1, // first\n  hcContents = 65535\n};\n#endif\n",
       two},
      {"named enum, trailing comma",
       "typedef enum guide_topics { hcGuide = 1, hcContents = 65535, } "
       "guide_topic;",
       two},
      {"empty file", "", {}},
      {"C header without names",
       "#ifndef G_H\r\n#define G_H\r\n\r\n#endif\r\n",
       {}},
      {"const alone", "const\r\n", {}},
      // A lone punctuation character is a topic name of its own.
      {"punctuation names",
       "const\r\n  hc+ = 5,\r\n  hc= = 6,\r\n  hc\t = 7;",
       {{"+", 5}, {"=", 6}, {"\t", 7}}},
      // koru takes a carriage return inside a line as a name too.
      {"carriage return name",
       "const\r\n  hc\r                   = 3;\r\n",
       {{"\r", 3}}},
  };
  // EXPECT_EQ lets the loop go on after a mismatch, and the case's name tells which layout failed.
  for (const auto& c : cases) EXPECT_EQ(namesIn(c.text), c.names) << c.name;
}

TEST(SymbolFile, TellsItsForm) {
  // Empty text leaves the form at none, whereas guard lines without names, further down, count as
  // cEnum.
  EXPECT_EQ(TSymbolFile("x.H", "").form(), TSymbolForm::none);
  EXPECT_EQ(TSymbolFile("x.H", "const\r\n  hcA = 3;\r\n").form(),
            TSymbolForm::constList);
  EXPECT_EQ(TSymbolFile("x.H",
                        "#ifndef X_H\n#define X_H\nenum { hcA = 3 };\n"
                        "#endif\n")
                .form(),
            TSymbolForm::cEnum);
  // koru's C header when no name is defined: the guard lines only.
  EXPECT_EQ(
      TSymbolFile("x.H", "#ifndef X_H\r\n#define X_H\r\n\r\n#endif\r\n").form(),
      TSymbolForm::cEnum);
}

TEST(SymbolFile, AnswersByNameAndByContext) {
  // A and B share context 3, which is allowed; only a repeated name is refused. The name 10 shows
  // that digits may follow "hc" directly.
  const TSymbolFile file("x.H", "const\n  hcA = 3,\n  hcB = 3,\n  hc10 = 4;\n");
  EXPECT_EQ(file.contextOf("A"), 3);
  EXPECT_EQ(file.contextOf("10"), 4);
  // Look-up heeds case: "a" is not "A" and gives -1.
  EXPECT_EQ(file.contextOf("a"), -1);
  EXPECT_EQ(file.namesOf(3), (std::vector<std::string>{"A", "B"}));
  EXPECT_EQ(file.symbols()[2].line, 4);
}

TEST(SymbolFile, RefusesWhatIsNoSymbolFile) {
  // The excerpt in a message starts where the scanner stood at the refusal. For a number too large
  // or a name defined twice that is already past the number, hence the ";".
  const struct {
    std::string text;
    const char* message;
  } cases[] = {
      {"hello world\n",
       "x.H: not a symbol file (line 1: expected const or enum, found "
       "\"hello world\")"},
      {"MUPK\x10",
       "x.H: not a symbol file (line 1: expected const or enum, found "
       "\"MUPK?\")"},
      {"const\n  hcA = x;\n",
       "x.H: not a symbol file (line 2: expected a context number, found "
       "\"x;\")"},
      {"const\n  hcA = 70000;\n",
       "x.H: not a symbol file (line 2: expected a context number up to "
       "65535, found \";\")"},
      {"const\n  hcA = 1;\n  hcB = 2;\n",
       "x.H: not a symbol file (line 3: expected the end of the file, found "
       "\"hcB = 2;\")"},
      {"enum {\n  hcA = 1\n",
       "x.H: not a symbol file (line 3: expected \"}\", found the end of the "
       "file)"},
      {"const\n  hcA = 1,\n  hcA = 2;\n",
       "x.H: not a symbol file (line 3: expected a name not defined before, "
       "found \";\")"},
  };
  for (const auto& c : cases) {
    try {
      TSymbolFile file("x.H", c.text);
      // Reached when the constructor did not throw; it prints the text that was wrongly accepted.
      ADD_FAILURE() << c.text;
    } catch (const THelpError& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

TEST(SymbolFile, RefusesAFileThatCannotBeRead) {
  testkit::ScopedTempDir dir;
  try {
    TSymbolFile file(dir.file("none.H"));
    ADD_FAILURE();
  } catch (const THelpError& e) {
    // The reason in brackets comes from strerror, so this comparison relies on the system's
    // English wording for a missing file.
    EXPECT_EQ(
        std::string(e.what()),
        dir.file("none.H") + ": cannot be read (No such file or directory)");
  }
}

// What is found beside a help file must be a regular file; what the user
// names may be a pipe or a device. Neither is read past the limit, so that
// /dev/zero cannot take all memory and a FIFO cannot hang the reader.
TEST(SymbolFile, ReadsOnlyWhatItsOriginAllowsAndNoMoreThanTheLimit) {
  testkit::ScopedTempDir dir;
  // ASSERT rather than EXPECT, since the cases below mean nothing without the FIFO.
  ASSERT_EQ(mkfifo(dir.file("pipe.H").c_str(), 0600), 0);
  // The link lets a device that never ends be found under a name in the directory, so the limit
  // alone must stop the read when the origin is named.
  std::filesystem::create_symlink("/dev/zero", dir.file("zero.H"));
  const std::string names = "const\n  hcA = 1;\n";
  // Exactly the limit is read, comment and all; one byte more is not.
  const std::string atLimit =
      names + "//" + std::string(symbolFileLimit - names.size() - 2, 'x');
  // The names take 17 bytes and "//" two, so the filler of limit - 19 bytes brings the file to
  // exactly 8388608. The comment runs to the end of the text without a line feed, which the
  // scanner accepts.
  testkit::writeFile(dir.file("limit.H"), atLimit);
  testkit::writeFile(dir.file("over.H"), atLimit + "x");
  using Origin = TSymbolFileOrigin;
  const struct {
    const char* name;
    Origin origin;
    const char* problem;  // nullptr: read
  } cases[] = {
      {"pipe.H", Origin::beside, "is not a regular file"},
      {"zero.H", Origin::beside, "is not a regular file"},
      {"zero.H", Origin::named, "is larger than 8 MiB"},
      {"over.H", Origin::beside, "is larger than 8 MiB"},
      {"over.H", Origin::named, "is larger than 8 MiB"},
      {"limit.H", Origin::beside, nullptr},
      // A FIFO without a writer reads as an empty file.
      {"pipe.H", Origin::named, nullptr},
  };
  for (const auto& c : cases) {
    const std::string path = dir.file(c.name);
    try {
      const TSymbolFile file(path, c.origin);
      // Getting here means the file was read, which is right just for the cases with a null
      // problem.
      EXPECT_EQ(c.problem, nullptr) << c.name;
    } catch (const TSymbolFileRefusal& e) {
      // Must stop the test on a null problem, because the next line appends it to a string.
      ASSERT_NE(c.problem, nullptr) << c.name << ": " << e.what();
      EXPECT_EQ(e.what(), path + ": " + c.problem);
    }
  }
  // The constructor with a path alone reads as origin named. Finding A shows that the file at the
  // limit was parsed and not merely let through.
  EXPECT_EQ(TSymbolFile(dir.file("limit.H")).contextOf("A"), 1);
}

}  // namespace
