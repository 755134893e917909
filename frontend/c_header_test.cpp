// The symbol file as a C and C++ header: its bytes, and that it compiles
// without a warning under every language standard the compilers have, when
// included twice in one translation unit and in two units of one program,
// next to the header of another help file.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "testkit/testkit.h"

namespace {

using testkit::banner;

class CHeader : public testing::Test {
 protected:
  // Writes the source as src.txt and runs the compiler inside the temporary directory, so relative
  // names in the arguments resolve there. A second call in one test replaces src.txt.
  testkit::RunResult koru(const std::vector<std::string>& args,
                          const std::string& source) {
    testkit::writeFile(dir.file("src.txt"), source);
    return testkit::runKoru(args, "", dir.path());
  }
  // Goes through /bin/sh so that a command can join steps with &&; it runs in the same directory
  // as the compiler, where the headers lie.
  testkit::RunResult shell(const std::string& command) {
    return testkit::runProgram("/bin/sh", {"-c", command}, "", dir.path());
  }

  // The test framework builds a new fixture object for each test, so files left by one test are
  // not seen by the next.
  testkit::ScopedTempDir dir;
};

// Intro takes 3, the first automatic number, and Exactly_twenty_chars takes 8, one above the
// explicit 7 before it. The names are sorted by byte value, which puts alpha after Zeta, and
// padded to 22 characters, hc included. The unresolved name gets a warning but no constant. The
// guard turns my-guide.h into MY_GUIDE_H.
TEST_F(CHeader, HoldsTheConstantsOfTheListInAnEnum) {
  const testkit::RunResult result =
      koru({"--symbol-form=c", "src.txt", "out", "my-guide.h"},
           ".topic Intro, Zeta=65529\nx\n.topic alpha=7, Exactly_twenty_chars\n"
           "see {nowhere}\n");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, banner +
                            "Warning: out.HLP(2): Unresolved forward reference "
                            "\"nowhere\"\n");
  EXPECT_EQ(testkit::readFile(dir.file("my-guide.h")),
            "#ifndef KORU_MY_GUIDE_H\r\n"
            "#define KORU_MY_GUIDE_H\r\n"
            "\r\n"
            "enum {\r\n"
            "  hcExactly_twenty_chars = 8,\r\n"
            "  hcIntro                = 3,\r\n"
            "  hcZeta                 = 65529,\r\n"
            "  hcalpha                = 7\r\n"
            "};\r\n"
            "\r\n"
            "#endif\r\n");
}

// An enum without enumerators is not valid C, so an empty source must leave the enum out
// altogether.
TEST_F(CHeader, WithoutNamesHoldsTheGuardOnly) {
  EXPECT_EQ(koru({"--symbol-form=c", "src.txt", "out", "x.h"}, "").exitCode, 0);
  EXPECT_EQ(testkit::readFile(dir.file("x.h")),
            "#ifndef KORU_X_H\r\n#define KORU_X_H\r\n\r\n#endif\r\n");
}

// The counter is 3, the line of the second .topic, although B before it on that line is a usable
// name.
TEST_F(CHeader, ANameThatMakesNoIdentifierIsAnError) {
  const testkit::RunResult result =
      koru({"--symbol-form=c", "src.txt"}, ".topic A\nx\n.topic B, +\ny\n");
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out,
            banner +
                "Error: src.HLP(3): Topic name \"+\" does not make an "
                "identifier\n");
}

// The first standard of each pair that the compiler knows.
const std::vector<std::vector<std::string>> standards = {
    {"gcc", "c89"},
    {"gcc", "c99"},
    {"gcc", "c11"},
    {"gcc", "c17"},
    {"gcc", "c23", "c2x"},
    {"g++", "c++98"},
    {"g++", "c++11"},
    {"g++", "c++14"},
    {"g++", "c++17"},
    {"g++", "c++20"},
    {"g++", "c++23", "c++2b"},
};

// The names try a leading underscore and trailing digits behind the hc prefix. Failing to make
// either header stops the test, since no build could succeed without them.
TEST_F(CHeader, CompilesCleanlyUnderEveryStandard) {
  ASSERT_EQ(koru({"--symbol-form=c", "src.txt", "guide.HLP", "guide.h"},
                 ".topic Intro\nx\n.topic _under, Topic10, Last=65529\ny\n")
                .exitCode,
            0);
  testkit::writeFile(dir.file("other.txt"), ".topic Other=20\nz\n");
  ASSERT_EQ(
      testkit::runKoru({"--symbol-form=c", "other.txt", "other.HLP", "other.h"},
                       "", dir.path())
          .exitCode,
      0);
  // Without its guard the second guide.h would define the enumerators again. If both headers had
  // the same guard, other.h would come out empty and hcOther would be unknown.
  testkit::writeFile(dir.file("one.c"),
                     "#include \"guide.h\"\n#include \"other.h\"\n"
                     "#include \"guide.h\"\n"
                     "int topicOf(int key);\n"
                     "int topicOf(int key) {\n"
                     "  switch (key) {\n"
                     "    case hcIntro: return hcOther;\n"
                     "    case hcLast: return hc_under + hcTopic10;\n"
                     "    default: return 0;\n"
                     "  }\n"
                     "}\n");
  // The program exits with 0 only if topicOf, from the other unit, returns 20 for hcIntro and
  // hcLast is 65529, so the values are checked as well as the syntax.
  testkit::writeFile(dir.file("two.c"),
                     "#include \"guide.h\"\n"
                     "int topicOf(int key);\n"
                     "int main(void) {\n"
                     "  return topicOf(hcIntro) == 20 && hcLast == 65529 ? 0 "
                     ": 1;\n"
                     "}\n");
  for (const std::vector<std::string>& s : standards) {
    const std::string& compiler = s[0];
    std::string standard = s[1];
    // Only entries with a third name are probed: preprocessing an empty input fails if the
    // compiler does not know the standard, and the older name is used then. The language is given
    // with -x because /dev/null has no suffix to tell it.
    if (s.size() > 2 && shell(compiler + " -std=" + standard + " -E -x c" +
                              (compiler == "g++" ? "++" : "") + " /dev/null")
                                .exitCode != 0)
      standard = s[2];
    const std::string language = compiler == "g++" ? "-x c++ " : "";
    // With -Werror a mere warning fails the build, for example the one -Wpedantic gives for a
    // comma after the last enumerator under c89. The && keeps a prog left by an earlier standard
    // from running after a failed build.
    const testkit::RunResult built = shell(
        compiler + " -std=" + standard + " -Wall -Wextra -Wpedantic -Werror " +
        language + "one.c two.c -o prog && ./prog");
    EXPECT_EQ(built.exitCode, 0) << standard << "\n" << built.err;
  }
}

}  // namespace
