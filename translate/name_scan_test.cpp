#include "translate/name_scan.h"

#include <gtest/gtest.h>

#include <string>

#include "containers/ptr_collection.h"

namespace {

// The names a scan of the source notes, as "name=number"; the sources below
// use no other names.
std::string scanned(const std::string& source) {
  TSourceStream stream(source);
  TNameScan names;
  scanTopicNames(stream, 2, names);
  std::string noted;
  for (const char* name : {"A", "B", "C", "D", "X"}) {
    const std::int32_t number = names.numberOf(name);
    if (number >= 0)
      noted += std::string(name) + "=" + std::to_string(number) + " ";
  }
  return noted;
}

struct TScanCase {
  const char* what;
  std::string source;
  const char* names;
};

// The scan finds the headers the compilation finds, by its rules.
const TScanCase scanCases[] = {
    {"numbers count on and restart after an explicit one",
     ".topic A\ntext {B}\n\n.TOPIC B, C=10\n.topic D\n", "A=3 B=4 C=10 D=11 "},
    {"a first line after blanks is a header", "  .topic A\n", "A=3 "},
    {"later, a line beginning with a blank is text", ".topic A\n  .topic B\n",
     "A=3 "},
    {"text before the first header: its first line is dropped",
     "\n\nintro\n.topic A\n", "A=3 "},
    {"the first line is the only header candidate before a full stop",
     "intro\n  .topic A\nmore\n.topic B\n", "B=3 "},
    {"a piece after 255 characters begins a line of its own",
     ".topic A\n" + std::string(255, 'x') + ".topic B\n", "A=3 B=4 "},
    {"a line beginning with character 26 ends the text and is dropped",
     ".topic A\n\x1a.topic X\n  .topic C\n.topic B\n", "A=3 B=4 "},
    {"CR LF line ends and a last line without one",
     ".topic A\r\ntext\r\n.topic B", "A=3 B=4 "},
    {"a redefinition keeps the first number; the counter moves on",
     ".topic A\n.topic A=9, B\n", "A=3 B=10 "},
    {"a header's names are defined last first", ".topic A, B, A\n", "A=5 B=4 "},
    {"a header error stops the scan where the compilation stops",
     ".topic A\n.topic B=x\n.topic C\n", "A=3 "},
    {"so does a missing keyword", ".topic A\n.xyz\n.topic B\n", "A=3 "},
    {"a header without names", ".topic A\n.topic\n.topic B\n", "A=3 "},
};

TEST(NameScan, FindsTheHeadersTheCompilationFinds) {
  for (const TScanCase& c : scanCases)
    EXPECT_EQ(scanned(c.source), c.names) << c.what;
}

// Whatever the source holds, messages come from the compilation alone.
TEST(NameScan, ReportsNothing) {
  using namespace std::string_literals;
  const std::string source =
      "\xef\xbb\xbf.topic A=3, "s + std::string(100, 'n') + ", A=3\n" +
      std::string(300, 'x') + "\n{open\nnul \0 byte\n.topic B=70000\n"s +
      ".topic =\n.topic C\n";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  TSourceStream stream(source);
  TNameScan names;
  scanTopicNames(stream, 2, names);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(NameScan, StopsAtTheNamesTheTableCanHold) {
  std::string source;
  for (int i = 0; i < 20000; ++i)
    source += ".topic N" + std::to_string(i) + "\n";
  TSourceStream stream(source);
  TNameScan names;
  scanTopicNames(stream, 2, names);
  EXPECT_EQ(names.size(), static_cast<std::size_t>(collectionCapacityLimit));
  EXPECT_EQ(names.numberOf("N16379"), 16382);
  EXPECT_EQ(names.numberOf("N16380"), -1);
}

TEST(NameScan, HoldsManyNames) {
  TNameScan names;
  for (int i = 0; i < 20000; ++i)
    names.note("N" + std::to_string(i), static_cast<std::uint16_t>(i));
  names.note("N5", 99);
  EXPECT_EQ(names.size(), 20000u);
  EXPECT_EQ(names.numberOf("N5"), 5);
  EXPECT_EQ(names.numberOf("N19999"), 19999);
  EXPECT_EQ(names.numberOf("N20000"), -1);
  EXPECT_EQ(names.numberOf(""), -1);
}

}  // namespace
