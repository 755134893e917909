// Command lines as they behaved before the options, the new warnings and
// the mends: each case keeps the bytes the program printed and wrote then.
// A run gives the same bytes today unless a named change below says what
// differs; the change is applied to the old outcome, so the table shows
// exactly what moved.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "frontend/options.h"
#include "testkit/testkit.h"

namespace {

using namespace std::string_literals;

using TFiles = std::map<std::string, std::string>;

// Serves twice: as the recorded result in goldenCases and, once the named changes have edited a
// copy of it, as the result the run must give today.
struct TOutcome {
  int status;
  // The banner, warnings, errors and usage are expected in out. The overwrite prompts with the
  // echoed key go to err, so a case that prompts needs both strings right.
  std::string out, err;
  // Records of failed runs may still list empty outputs, as "a redefinition" does with demo.H and
  // demo.HLP. The test empties this map whenever the expected status is not 0, so those entries
  // are not compared.
  TFiles written;  // files the run created or changed, with their bytes
};

// One command line with everything it starts from and its recorded result. The texts in files and
// before carry the s suffix because many hold NUL bytes, where a plain literal turned into a
// string would end early: "ab\000cd\n" would shrink to "ab".
struct TGoldenCase {
  // More than a label for failures: namedChanges finds its case by this exact text. Reword both
  // together, or the case is held to its old outcome again. Two cases with the same text would
  // both receive the change.
  const char* what;
  // Keys are bare file names without a directory, since snapshot names what it finds in the same
  // way. These files are also the base of the expected directory after the run, so a source that
  // the run altered makes the case fail.
  TFiles files;  // the directory before the run
  // The source, then the help file and the symbol file, the last two optional. {"demo.txt", "out",
  // "sym.inc"} writes out.HLP and sym.inc, while "demo.txt" alone gives demo.HLP and demo.H.
  std::vector<std::string> args;
  // Keys for the overwrite prompts, one for each prompt in the order they appear: in "yY" the y
  // answers for demo.HLP and the Y for demo.H. Empty where no output exists beforehand.
  std::string input;
  // What was recorded, not what is expected now. When behaviour moves on purpose, leave this as it
  // is and add an entry to namedChanges, so that the difference stays visible.
  TOutcome before;
};

// The table keeps one field a line, as the cases read.
// clang-format off
const TGoldenCase goldenCases[] = {
    {"no arguments",
     {},
     {},
     ""s,
     {1,
      "Help Compiler  Version 1.0\n"s + testkit::koruUsage,
      ""s,
      {}}},
    {"a missing source",
     {},
     {"nosuch"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError:  File nosuch.TXT not found.\n"s,
      ""s,
      {}}},
    {"two topics and a forward reference",
     {{"demo.txt"s, ".topic A\nSee {B} and {C}.\n\n.topic B\nBack to {A}.\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\nWarning: demo.HLP(3): Unresolved forward reference \"C\"\n"s,
      ""s,
      {{"demo.H"s,
        "const\r\n  hcA                    = 3,\r\n  hcB                    = 4;\r\n"s},
       {"demo.HLP"s,
        "MUPK\217\000\000\000_\000\000\000\002[\nTHelpTopic\001\000\r\000\001\000See B and C. \002\000\004\000\005\000\001\377\377\013\000\001]\002[\nTHelpTopic\001\000\013\000\001\000Back to A. \001\000\003\000\011\000\001]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\0009\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"CR LF line ends",
     {{"demo.txt"s,
       ".topic A\r\nSee {B} and {C}.\r\n\r\n.topic B\r\nBack to {A}.\r\n"s}},
     {"demo.txt"s, "out"s, "sym.inc"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\nWarning: out.HLP(3): Unresolved forward reference \"C\"\n"s,
      ""s,
      {{"out.HLP"s,
        "MUPK\217\000\000\000_\000\000\000\002[\nTHelpTopic\001\000\r\000\001\000See B and C. \002\000\004\000\005\000\001\377\377\013\000\001]\002[\nTHelpTopic\001\000\013\000\001\000Back to A. \001\000\003\000\011\000\001]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\0009\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s},
       {"sym.inc"s,
        "const\r\n  hcA                    = 3,\r\n  hcB                    = 4;\r\n"s}}}},
    {"an empty source",
     {{"demo.txt"s, ""s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, ""s},
       {"demo.HLP"s,
        "MUPK&\000\000\000\036\000\000\000\002[\nTHelpTopic\000\000\000\000]\002[\nTHelpIndex\000\000]"s}}}},
    {"a redefinition",
     {{"demo.txt"s, ".topic A\nx\n.topic B, A\ny\n"s}},
     {"demo.txt"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError: demo.HLP(3): Redefinition of A\n"s,
      ""s,
      {{"demo.H"s, ""s}, {"demo.HLP"s, ""s}}}},
    {"TOPIC expected",
     {{"demo.txt"s, ".topic A\nx\n.topicX\n"s}},
     {"demo.txt"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError: demo.HLP(3): TOPIC expected\n"s,
      ""s,
      {{"demo.H"s, ""s}, {"demo.HLP"s, ""s}}}},
    {"Expected numeric",
     {{"demo.txt"s, ".topic A=12x\n"s}},
     {"demo.txt"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError: demo.HLP(1): Expected numeric\n"s,
      ""s,
      {{"demo.H"s, ""s}, {"demo.HLP"s, ""s}}}},
    {"an unterminated reference",
     {{"demo.txt"s, ".topic A\nopen { brace\n"s}},
     {"demo.txt"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError: demo.HLP(2): Unterminated topic reference.\n"s,
      ""s,
      {{"demo.H"s, ""s}, {"demo.HLP"s, ""s}}}},
    {"a context number the index cannot hold",
     {{"demo.txt"s, ".topic A=65530\n"s}},
     {"demo.txt"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError: demo.HLP(1): Context number 65530 out of range\n"s,
      ""s,
      {{"demo.H"s, ""s}, {"demo.HLP"s, ""s}}}},
    {"both outputs exist and both are replaced",
     {{"demo.txt"s, ".topic A\nx\n"s},
      {"demo.HLP"s, "old"s},
      {"demo.H"s, "old"s}},
     {"demo.txt"s},
     "yY"s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      "File already exists: demo.HLP.  Overwrite? (y/n) y\nFile already exists: demo.H.  Overwrite? (y/n) Y\n"s,
      {{"demo.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a refused overwrite",
     {{"demo.txt"s, ".topic A\nx\n"s}, {"demo.HLP"s, "old"s}},
     {"demo.txt"s},
     "n"s,
     {1,
      "Help Compiler  Version 1.0\n"s,
      "File already exists: demo.HLP.  Overwrite? (y/n) n\n"s,
      {}}},
    {"an option-like name after the source",
     {{"demo.txt"s, ".topic A\nx\n"s}},
     {"demo.txt"s, "--force"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"--force.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"--force.HLP"s,
        "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a lone dash",
     {},
     {"-"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError:  File -.TXT not found.\n"s,
      ""s,
      {}}},
    {"a name that begins with a dash",
     {{"-f.TXT"s, ".topic A\nx\n"s}},
     {"-f"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"-f.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"-f.HLP"s,
        "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"--help",
     {},
     {"--help"s},
     ""s,
     {1,
      "Help Compiler  Version 1.0\nError:  File --help.TXT not found.\n"s,
      ""s,
      {}}},
    {"text before the first header",
     {{"demo.txt"s, "lost line\nunreachable\n.topic A\nx\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPKv\000\000\000F\000\000\000\002[\nTHelpTopic\001\000\014\000\001\000unreachable \000\000]\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377.\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a line of 300 characters",
     {{"demo.txt"s,
       ".topic A\nwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPK\200\001\000\000P\001\000\000\002[\nTHelpTopic\001\000.\001\001\000wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a line of exactly 255 characters",
     {{"demo.txt"s,
       ".topic A\nwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPKR\001\000\000\"\001\000\000\002[\nTHelpTopic\001\000\000\001\001\000wwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwww \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"character 26 before the end",
     {{"demo.txt"s, ".topic A\nx\n\032\nnameless\n.topic B\ny\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s,
        "const\r\n  hcA                    = 3,\r\n  hcB                    = 4;\r\n"s},
       {"demo.HLP"s,
        "MUPK\213\000\000\000[\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpTopic\001\000\011\000\001\000nameless \000\000]\002[\nTHelpTopic\001\000\002\000\001\000y \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000C\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"two topics with one context number",
     {{"demo.txt"s, ".topic A=5\nx\n.topic B=5\ny\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s,
        "const\r\n  hcA                    = 5,\r\n  hcB                    = 5;\r\n"s},
       {"demo.HLP"s,
        "MUPKl\000\000\000<\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpTopic\001\000\002\000\001\000y \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377$\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"text after the names",
     {{"demo.txt"s, ".topic A B\nx\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a context number above 65535",
     {{"demo.txt"s, ".topic A=65538\nx\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hcA                    = 2;\r\n"s},
       {"demo.HLP"s,
        "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a name that is no identifier",
     {{"demo.txt"s, ".topic +\nx\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hc+                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"a byte order mark",
     {{"demo.txt"s, "\357\273\277.topic A\nx\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, ""s},
       {"demo.HLP"s,
        "MUPK,\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\000\000]"s}}}},
    {"a NUL byte",
     {{"demo.txt"s, ".topic A\nab\000cd\n"s}},
     {"demo.txt"s},
     ""s,
     {0,
      "Help Compiler  Version 1.0\n"s,
      ""s,
      {{"demo.H"s, "const\r\n  hcA                    = 3;\r\n"s},
       {"demo.HLP"s,
        "MUPKU\000\000\000%\000\000\000\002[\nTHelpTopic\001\000\003\000\001\000ab \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s}}}},
    {"the source named as help file",
     {{"demo.txt"s, ".topic A\nx\n"s}},
     {"demo.txt"s, "demo.txt"s},
     "y"s,
     {1,
      "Help Compiler  Version 1.0\nError: demo.txt File demo.txt is also the source.\n"s,
      "File already exists: demo.txt.  Overwrite? (y/n) y\n"s,
      {}}},
    {"a control key at the prompt",
     {{"demo.txt"s, ".topic A\nx\n"s}, {"demo.HLP"s, "old"s}},
     {"demo.txt"s},
     "\n"s,
     {1,
      "Help Compiler  Version 1.0\n"s,
      "File already exists: demo.HLP.  Overwrite? (y/n) \n\n"s,
      {}}},
    {"an escape sequence at the prompt",
     {{"demo.txt"s, ".topic A\nx\n"s}, {"demo.HLP"s, "old"s}},
     {"demo.txt"s},
     "\033[A"s,
     {1,
      "Help Compiler  Version 1.0\n"s,
      "File already exists: demo.HLP.  Overwrite? (y/n) \033\n"s,
      {}}},
};
// clang-format on

using testkit::banner;
// Refers to the same string that the "no arguments" case uses, so both expect one wording. The
// changes below read it only when they are applied, inside the running test.
const std::string& usageText = testkit::koruUsage;

// Lines that now follow the banner.
std::function<void(TOutcome&)> addsAfterBanner(const std::string& lines) {
  // The old output must begin with the banner, as the position is simply its length; for a case
  // that printed the banner alone, the lines end up at the end. The closure keeps its own copy of
  // lines, because the argument is a temporary that is gone long before the test applies the
  // change. If one case had two such changes, the lines of the later one would stand first.
  return [lines](TOutcome& o) { o.out.insert(banner.size(), lines); };
}

// One intended difference from the record, kept as an edit of the old outcome rather than as a
// second full outcome, so that whatever the edit does not touch is still compared with the old
// bytes.
struct TNamedChange {
  const char* what;  // the case it applies to
  // Edits the outcome in place and may touch any of its fields. It receives the test's copy, so
  // the record in goldenCases stays as it was.
  std::function<void(TOutcome&)> apply;
};

// A case without an entry here must behave exactly as recorded. An entry whose text equals no case
// is passed over without a failure, so copy the text from goldenCases letter for letter.
const TNamedChange namedChanges[] = {
    // New warnings: lines on standard output, nothing else moves.
    {"text before the first header",
     addsAfterBanner(
         "Warning: demo.HLP(1): Text before the first topic header is lost\n")},
    {"a line of 300 characters",
     addsAfterBanner(
         "Warning: demo.HLP(2): Line of 255 characters or more is split\n")},
    {"a line of exactly 255 characters",
     addsAfterBanner(
         "Warning: demo.HLP(2): Line of 255 characters or more is split\n")},
    {"character 26 before the end",
     addsAfterBanner("Warning: demo.HLP(3): Text after character 26 is in a "
                     "topic without a name\n")},
    {"two topics with one context number",
     addsAfterBanner("Warning: demo.HLP(3): Context number 5 of B hides the "
                     "earlier topic A\n")},
    {"text after the names",
     addsAfterBanner(
         "Warning: demo.HLP(1): Text after the topic names is ignored\n")},
    {"a context number above 65535",
     addsAfterBanner(
         "Warning: demo.HLP(1): Context number 65538 is taken as 2\n")},
    {"a name that is no identifier",
     addsAfterBanner("Warning: demo.HLP(1): Topic name \"+\" does not make "
                     "an identifier\n")},
    {"an option-like name after the source",
     addsAfterBanner("Warning:  \"--force\" is taken as a file name; options "
                     "go before the source\n")},
    // Options: a leading argument that begins with "-" is one.
    {"a name that begins with a dash",
     [](TOutcome& o) {
       // The old run took -f as a source name, compiled -f.TXT and ended with 0. Now the argument
       // is read as an option and the run ends with the usage, before any source is compiled.
       o.status = 1;
       // Assigned rather than inserted after the banner, since nothing else of the old output
       // remains.
       o.out = banner + usageText;
       // The outputs -f.H and -f.HLP are no longer written. The source -f.TXT is still expected in
       // the directory, because it comes from the case's files and not from this map.
       o.written = {};
     }},
    {"--help",
     [](TOutcome& o) {
       // Asking for help succeeds, unlike -f above, which ends with 1. The status was 1 before
       // because --help.TXT was looked for as a source and not found.
       o.status = 0;
       // The list of options comes from frontend/options.h, the program's own header, so a new
       // option needs no edit here. The -f case expects the usage without this list.
       o.out = banner + usageText + optionsText;
     }},
    // Mends.
    {"the source named as help file", [](TOutcome& o) { o.err = ""; }},
    {"a control key at the prompt",
     [](TOutcome& o) {
       // The line feed given as the key used to be echoed and was followed by the line end, which
       // made two line feeds. Now only the line end remains. Status 1 and the untouched demo.HLP
       // carry over from the record.
       o.err = "File already exists: demo.HLP.  Overwrite? (y/n) \n";
     }},
    {"an escape sequence at the prompt",
     [](TOutcome& o) {
       // The escape byte used to be echoed to the terminal ahead of the line end. It is left out
       // now, so the text is the same as for the line feed above.
       o.err = "File already exists: demo.HLP.  Overwrite? (y/n) \n";
     }},
    {"a byte order mark",
     [](TOutcome& o) {
       // The three bytes of the mark used to hide the header on the first line, so topic A was not
       // defined and the listing came out empty. With the mark skipped, A gets number 3, as it
       // does in the cases without a mark.
       o.written["demo.H"] = "const\r\n  hcA                    = 3;\r\n";
       // The same bytes as in "text after the names", whose source also comes down to topic A with
       // the line x. The s suffix matters here too: without it the assignment would stop at the
       // first NUL, after "MUPKT".
       o.written["demo.HLP"] =
           "MUPKT\000\000\000$\000\000\000\002[\nTHelpTopic\001\000\002\000\001\000x \000\000]\002[\nTHelpIndex\n\000\377\377\377\377\377\377\377\377\377\377\377\377\014\000\000\000\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377\377]"s;
     }},
    {"a NUL byte",
     [](TOutcome& o) {
       // The old run cut the line at the NUL, kept "ab" and ended with 0. This status alone makes
       // the test drop the recorded demo.H and demo.HLP, so the map needs no clearing here.
       o.status = 1;
       o.out = banner + "Error: demo.HLP(2): Unexpected NUL character\n";
     }},
};

// Returns the content of each entry directly in dir, keyed by its bare name. The iterator gives
// entries in no fixed order, but the map sorts them, so the comparison does not depend on it. Each
// entry is read as a file and subdirectories are not entered, so the cases have to keep to plain
// files.
TFiles snapshot(const std::string& dir) {
  TFiles files;
  for (const auto& entry : std::filesystem::directory_iterator(dir))
    files[entry.path().filename().string()] =
        testkit::readFile(entry.path().string());
  return files;
}

// Each case runs the program once and compares status, both streams and the whole directory. The
// checks are EXPECT and not ASSERT, so one difference does not hide the others or the cases after
// it, and each failure names its case.
TEST(Golden, RunsGiveTheOldBytesButForTheNamedChanges) {
  for (const TGoldenCase& c : goldenCases) {
    // A copy, because the table is const and the changes edit what they are given.
    TOutcome expected = c.before;
    // Goes through the whole table without stopping at a match, so a case could have several
    // changes, applied in table order. One side is made a std::string because == on two char
    // pointers would compare addresses instead of text.
    for (const TNamedChange& change : namedChanges)
      if (std::string(change.what) == c.what) change.apply(expected);
    // A run that ends in an error leaves the outputs as they were.
    if (expected.status != 0) expected.written = {};
    // A new directory for each case: most of them call their source demo.txt, and a demo.HLP left
    // from the case before would bring up an overwrite prompt that the next one has no key for.
    testkit::ScopedTempDir dir;
    for (const auto& [name, bytes] : c.files)
      testkit::writeFile(dir.file(name), bytes);
    // The arguments are bare names such as demo.txt, and they appear unchanged in the messages.
    // The run is therefore given the directory to work in instead of full paths, which would
    // differ from run to run.
    const testkit::RunResult result =
        testkit::runKoru(c.args, c.input, dir.path());
    EXPECT_EQ(result.exitCode, expected.status) << c.what;
    EXPECT_EQ(result.out, expected.out) << c.what;
    // Compared even when nothing is expected, so a prompt that appears in a case without existing
    // outputs is a failure.
    EXPECT_EQ(result.err, expected.err) << c.what;
    // Starting from the files before the run means that whatever is not listed as written must
    // keep its bytes. In "a refused overwrite" nothing is written, so demo.HLP must still hold
    // "old".
    TFiles after = c.files;
    // Assigning through [] both adds new files and replaces existing ones; insert would leave the
    // "old" of "both outputs exist and both are replaced" in place.
    for (const auto& [name, bytes] : expected.written) after[name] = bytes;
    // Comparing whole maps catches a missing output, a changed byte and also a file too many, such
    // as a partial output left behind by a run that ended in an error.
    EXPECT_EQ(snapshot(dir.path()), after) << c.what;
  }
}

}  // namespace
