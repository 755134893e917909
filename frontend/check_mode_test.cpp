// koru --check run as the real binary: every problem of a source of twenty
// topics in one run, in each form, and nothing written.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "koru_version.h"
#include "testkit/testkit.h"
#include "translate/diagnostic_codes.h"

namespace {

namespace fs = std::filesystem;

const std::string fixtureDir = KORU_CHECK_FIXTURE_DIR;

std::string fixture(const std::string& name) {
  return testkit::readFile(fixtureDir + "/" + name);
}

// The documents name the tool's version, which the fixtures leave out.
std::string withoutVersion(std::string document) {
  const std::string version = "\"version\": \"" + std::string(koruVersion);
  for (std::size_t at = 0;
       (at = document.find(version, at)) != std::string::npos;)
    document.replace(at, version.size(), "\"version\": \"VERSION");
  return document;
}

class CheckMode : public testing::Test {
 protected:
  void SetUp() override {
    testkit::writeFile(dir.file("edit.txt"), fixture("edit.txt"));
  }

  testkit::RunResult koru(const std::vector<std::string>& args) {
    return testkit::runKoru(args, "", dir.path());
  }

  // Nothing but the source, whatever the run did.
  void expectNothingWritten() {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir.path()))
      names.push_back(entry.path().filename().string());
    EXPECT_EQ(names, std::vector<std::string>{"edit.txt"});
  }

  testkit::ScopedTempDir dir;
};

TEST_F(CheckMode, ListsEveryProblemInEachForm) {
  const testkit::RunResult classic = koru({"-q", "--check", "edit.txt"});
  EXPECT_TRUE(testkit::endedWith(classic, 1, fixture("edit.classic")));
  const testkit::RunResult gnu =
      koru({"-q", "-n", "--diagnostics=gnu", "edit.txt"});
  EXPECT_EQ(gnu.exitCode, 1);
  EXPECT_EQ(gnu.out, "");
  EXPECT_EQ(gnu.err, fixture("edit.gnu"));
  for (const char* form : {"json", "sarif"}) {
    const testkit::RunResult document =
        koru({"-n", "--diagnostics=" + std::string(form), "edit.txt"});
    EXPECT_EQ(document.exitCode, 1) << form;
    EXPECT_EQ(withoutVersion(document.out),
              fixture("edit." + std::string(form)))
        << form;
    EXPECT_EQ(document.err, "") << form;
  }
  expectNothingWritten();
}

// Texts are bytes: controls are escaped as in every message, and bytes that
// are not UTF-8 are replaced, with the text's bytes in hex beside it.
TEST_F(CheckMode, DocumentsHoldAnyBytesAsValidJson) {
  testkit::writeFile(dir.file("bytes.txt"), ".topic A\n{B\xFF\x1B}\n");
  const testkit::RunResult result =
      koru({"-n", "--diagnostics=json", "bytes.txt"});
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_NE(result.out.find("\"message\": \"Unresolved forward reference "
                            "\\\"B\xEF\xBF\xBD\\\\x1B\\\"\",\n"),
            std::string::npos)
      << result.out;
  EXPECT_NE(result.out.find("\"messageHex\": \"556E7265736F6C76656420666F72"
                            "7761726420726566657265"
                            "6E6365202242FF1B22\""),
            std::string::npos)
      << result.out;
}

TEST_F(CheckMode, AsksNothingWritesNothingAndCountsInTheSummary) {
  testkit::writeFile(dir.file("ok.txt"), ".topic A\n{A}\n");
  testkit::writeFile(dir.file("ok.HLP"), "mine");
  const testkit::RunResult clean = koru({"-n", "ok.txt"});
  EXPECT_TRUE(
      testkit::endedWith(clean, 0, testkit::banner + "0 errors, 0 warnings\n"));
  EXPECT_EQ(testkit::readFile(dir.file("ok.HLP")), "mine");
  fs::remove(dir.file("ok.HLP"));
  fs::remove(dir.file("ok.txt"));

  const testkit::RunResult limited =
      koru({"-q", "-n", "--error-limit=1", "edit.txt"});
  EXPECT_TRUE(testkit::endedWith(
      limited, 1,
      "Warning: edit.HLP(4): Reference to \"Index\" shows no text\n"
      "Error: edit.HLP(21): Expected numeric\n"
      "1 error, 1 warning; the check stopped at the error limit\n"));
  const testkit::RunResult missing = koru({"-q", "-n", "none.txt"});
  EXPECT_TRUE(
      testkit::endedWith(missing, 1, "Error:  File none.txt not found.\n"));
  expectNothingWritten();
}

// Tools key on the codes: the manual page lists each with its name, and
// every message the fixture gives has one.
TEST(MessageCodes, TheManualListsEveryCode) {
  const std::string manual = fixture("../koru.1");
  std::vector<std::string> codes;
  for (const TDiagnosticKind& kind : diagnosticKinds()) {
    EXPECT_NE(manual.find(".BR " + std::string(kind.code) + " \" " +
                          std::string(kind.name) + "\"\n"),
              std::string::npos)
        << kind.code;
    codes.emplace_back(kind.code);
  }
  EXPECT_TRUE(std::is_sorted(codes.begin(), codes.end()));
  EXPECT_EQ(std::adjacent_find(codes.begin(), codes.end()), codes.end());
  EXPECT_EQ(fixture("edit.json").find("K000"), std::string::npos);
}

}  // namespace
