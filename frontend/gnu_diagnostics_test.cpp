// Messages in the form editors parse: the source's name, the physical line
// and the byte column, on standard error; notes for the places that belong
// to a message.

#include <gtest/gtest.h>

#include <string>

#include "testkit/testkit.h"

namespace {

using testkit::banner;

// One source text and what the program must say about it. The cases share the file name src.txt,
// which therefore starts each expected position.
struct TGnuCase {
  const char* what;
  std::string source;
  // Warnings alone leave the status at 0; an error makes it 1, also when warnings come before it
  // in err.
  int status;
  std::string err;
};

// Gives count lines that each refer to Gone with the brace at byte 3, so that in a source with one
// header line before them the uses stand at 2:3, 3:3 and so on.
std::string uses(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text += "x {Gone} y\n";
  return text;
}

// Lines and columns count from 1. In ".topic A= 12x" the number starts at byte 11, hence 1:11.
// Gone is used nine times: the warning takes the first, five notes the next five, and the last
// note stands at the seventh and counts the remaining 3, including the one under topic B. Context
// numbers wrap at 65536, so 70000 becomes 4464, and B after A=65535 would get 65536, which becomes
// 0. The source with a NUL gives its length, since a string built from the bare literal would end
// at that byte.
const TGnuCase gnuCases[] = {
    {"an error in a header", ".topic A\nx\n.topicX\n", 1,
     "src.txt:3:2: error: TOPIC expected\n"},
    {"the token that is no number", ".topic A= 12x\n", 1,
     "src.txt:1:11: error: Expected numeric\n"},
    {"a name missing at the end of the line", ".topic A,\n", 1,
     "src.txt:1:10: error: Expected topic definition\n"},
    // The column is that of the source, before the markup went.
    {"an unterminated reference", ".topic A\nab {{c} {d:e} {f\n", 1,
     "src.txt:2:15: error: Unterminated topic reference.\n"},
    // The counter of the classic form counts each piece of a long line.
    {"a line after a long one",
     ".topic A\n" + std::string(300, 'w') + "\n{open\n", 1,
     "src.txt:2:1: warning: Line of 255 characters or more is split\n"
     "src.txt:3:1: error: Unterminated topic reference.\n"},
    {"a brace in the second piece of a long line",
     ".topic A\n" + std::string(260, 'w') + "{\n", 1,
     "src.txt:2:1: warning: Line of 255 characters or more is split\n"
     "src.txt:2:261: error: Unterminated topic reference.\n"},
    {"a redefinition", ".topic A\nx\n\n.topic B, A\ny\n", 1,
     "src.txt:4:11: error: Redefinition of A\n"
     "src.txt:1:8: note: first defined here\n"},
    {"an unresolved reference used many times",
     ".topic A\n" + uses(8) + "\n.topic B\n{Gone} again\n", 0,
     "src.txt:2:3: warning: Unresolved forward reference \"Gone\"\n"
     "src.txt:3:3: note: also used here\n"
     "src.txt:4:3: note: also used here\n"
     "src.txt:5:3: note: also used here\n"
     "src.txt:6:3: note: also used here\n"
     "src.txt:7:3: note: also used here\n"
     "src.txt:8:3: note: and 3 more uses from here on\n"},
    {"a reference resolved later is no warning",
     ".topic A\nsee {B}\n\n.topic B\nx\n", 0, ""},
    {"a context number taken twice", ".topic A=5\nx\n.topic B=5\ny\n", 0,
     "src.txt:3:8: warning: Context number 5 of B hides the earlier topic A\n"
     "src.txt:1:8: note: the earlier topic is named here\n"},
    {"a NUL byte", std::string(".topic A\nab\0c\n", 13), 1,
     "src.txt:2:3: error: Unexpected NUL character\n"},
    // Columns count from after a byte order mark.
    {"a byte order mark", "\xEF\xBB\xBF.topic A B\nx\n", 0,
     "src.txt:1:10: warning: Text after the topic names is ignored\n"},
    {"text before the first header", "\n\nlost\n.topic A\nx\n", 0,
     "src.txt:3:1: warning: Text before the first topic header is lost\n"},
    {"character 26 before more text", ".topic A\nx\n\x1a\nmore\n", 0,
     "src.txt:3:1: warning: Text after character 26 is in a topic without a "
     "name\n"},
    {"character 26 at the very end", ".topic A\nx\n\x1a", 0, ""},
    // The header is read whole before its numbers are checked.
    {"a number the index cannot hold", ".topic A=65535, B\nx\n", 1,
     "src.txt:1:17: warning: Context number 65536 is taken as 0\n"
     "src.txt:1:8: error: Context number 65535 out of range\n"},
    {"a wide context number", ".topic A=70000\nx\n", 0,
     "src.txt:1:10: warning: Context number 70000 is taken as 4464\n"},
    {"a name that makes no identifier", ".topic A, +\nx\n", 0,
     "src.txt:1:11: warning: Topic name \"+\" does not make an identifier\n"},
};

// GoogleTest finds this overload through the namespace of TGnuCase and shows the label in place of
// the raw bytes of the parameter.
void PrintTo(const TGnuCase& c, std::ostream* out) {
  *out << c.what;
}

class GnuDiagnostics : public testing::TestWithParam<TGnuCase> {};

// Standard output must hold the banner and nothing more, which proves that with this option no
// message is printed there as well. The comparison of err is exact, so an additional, missing or
// reordered note fails the case.
TEST_P(GnuDiagnostics, PointAtThePlaceInTheSource) {
  const TGnuCase& c = GetParam();
  testkit::ScopedTempDir dir;
  testkit::writeFile(dir.file("src.txt"), c.source);
  const testkit::RunResult result =
      testkit::runKoru({"--diagnostics=gnu", "src.txt"}, "", dir.path());
  EXPECT_EQ(result.exitCode, c.status);
  EXPECT_EQ(result.out, banner);
  EXPECT_EQ(result.err, c.err);
}

INSTANTIATE_TEST_SUITE_P(Sources, GnuDiagnostics, testing::ValuesIn(gnuCases));

// A source that cannot be found has no line to point at, so the program's name takes the place of
// the position. The message shows nosuch.TXT because the default extension is added before the
// file is looked for.
TEST(GnuDiagnosticsOutsideTheSource, NameTheProgram) {
  testkit::ScopedTempDir dir;
  const testkit::RunResult result =
      testkit::runKoru({"--diagnostics=gnu", "nosuch"}, "", dir.path());
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, banner);
  EXPECT_EQ(result.err, "koru: error: File nosuch.TXT not found.\n");
}

}  // namespace
