// Runs every seed and every past finding of the fuzzers through the harnesses
// again: each must end in one of the documented ways, with no signal and no
// sanitizer report.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "testkit/help_bytes.h"
#include "testkit/testkit.h"

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputsOf(const std::string& kind) {
  std::vector<fs::path> files;
  for (const char* group : {"corpus", "regressions"}) {
    fs::path dir = fs::path(FUZZ_DIR) / group / kind;
    if (!fs::is_directory(dir)) continue;
    for (const auto& entry : fs::directory_iterator(dir))
      if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

void replay(const std::string& kind, const std::string& harness,
            const std::set<int>& allowed) {
  std::vector<fs::path> files = inputsOf(kind);
  ASSERT_FALSE(files.empty()) << "no inputs for " << kind;
  for (const fs::path& file : files) {
    testkit::ScopedTempDir dir;
    std::string input = dir.file("input");
    fs::copy_file(file, input);
    testkit::RunResult run =
        testkit::runProgram(harness, {input}, "", dir.path());
    EXPECT_TRUE(allowed.count(run.exitCode))
        << file.filename() << " ended with " << run.exitCode << "\n"
        << run.err;
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << file.filename();
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos)
        << file.filename();
  }
}

// A source compiles (0) or stops on an error in it (1).
TEST(FuzzReplay, CompilerEndsCleanlyOnEveryInput) {
  replay("compile", COMPILE_FUZZ, {0, 1});
}

// The language server answers every request once, whatever the messages
// and the edits.
TEST(FuzzReplay, TheLanguageServerAnswersEveryRequestOnce) {
  replay("lsp", LSP_FUZZ, {0});
}

// A help file reads back (0) or is found damaged (3).
TEST(FuzzReplay, ReaderEndsCleanlyOnEveryInput) {
  replay("read", READ_FUZZ, {0, 3});
}

// Damage that the reading path meets outside the reading interface ends the
// program as the help model's damage always has: its report on standard
// error, nothing on standard output, status 3.
TEST(FuzzReplay, DamageEndsTheReaderWithItsReport) {
  testkit::ScopedTempDir dir;
  const std::string countPastTheData =
      testkit::recordStart("THelpTopic") + testkit::le16(0x7000) + "]";
  testkit::writeFile(dir.file("damaged.hlp"),
                     testkit::helpFile({countPastTheData}, {{0, 0}}));
  const testkit::RunResult run =
      testkit::runProgram(READ_FUZZ, {"damaged.hlp"}, "", dir.path());
  EXPECT_EQ(run.exitCode, 3);
  EXPECT_EQ(run.out, "");
  const std::string start =
      "Assertion failed: paragraphs fit the data, file help_topic, line ";
  EXPECT_EQ(run.err.rfind(start, 0), 0u) << run.err;
  EXPECT_EQ(run.err.find_first_not_of("0123456789", start.size()),
            run.err.size() - 1)
      << run.err;
  EXPECT_EQ(run.err.back(), '\n');
}

// Whatever the bytes and however little memory there is, only THelpError
// leaves the reading library (0).
TEST(FuzzReplay, TheLibraryThrowsOnlyItsErrorOnEveryInput) {
  replay("read", LIBRARY_FUZZ, {0});
}

// koru-view's modes end with 0 (a good file) or 1 (a damaged one).
TEST(FuzzReplay, ViewerEndsCleanlyOnEveryInput) {
  replay("view", VIEW_FUZZ, {0, 1});
}

// A source round-trips (0) or koru refuses it (1).
TEST(FuzzReplay, DecompiledSourcesCompileBackOnEveryInput) {
  replay("round_trip", ROUND_TRIP_FUZZ, {0, 1});
}

}  // namespace
