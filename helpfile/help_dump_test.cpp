// The reading path end to end: help_dump uses nothing but the store, so
// these tests also show that the help classes are registered in a program
// that never names them.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "helpfile/help_store.h"
#include "testkit/testkit.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

testkit::RunResult dump(const std::string& path, const std::string& dir) {
  return testkit::runProgram(HELP_DUMP_BIN, {path, "10"}, "", dir);
}

// Writes a help file through the store: one empty topic for context 0, or
// with `rich` two topics with text and links.
std::string makeHelpFile(const std::string& path, bool rich) {
  {
    THelpStore store(
        new TObjFileStream(path.c_str(), omOut | omBinary, defaultProtection));
    THelpTopic first;
    if (rich) {
      first.appendParagraph(
          std::make_unique<THelpParagraph>("aaaa bbbb cccc\n", true));
      first.appendParagraph(
          std::make_unique<THelpParagraph>(" fixed\n", false));
      first.appendLink({2, 11, 4});
      first.appendLink({0, 17, 5});
    }
    store.noteContext(0);
    store.storeTopic(&first);
    if (rich) {
      THelpTopic second;
      second.appendParagraph(std::make_unique<THelpParagraph>("back ", true));
      second.appendLink({0, 1, 4});
      store.noteContext(2);
      store.storeTopic(&second);
    }
  }
  return readFile(path);
}

TEST(HelpDump, ShowsEveryTopicLaidOut) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("rich.hlp");
  makeHelpFile(path, true);
  const testkit::RunResult result = dump(path, dir.path());
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out,
            "context 0: 3 lines\n"
            "|aaaa bbbb \n"
            "|cccc\n"
            "| fixed\n"
            "link 0: line 2, column 0, span 4, target 2\n"
            "link 1: line 3, column 1, span 5, target 0\n"
            "context 2: 1 lines\n"
            "|back \n"
            "link 0: line 1, column 0, span 4, target 0\n");
  EXPECT_EQ(result.err, "");
}

// Every damaged variant ends cleanly: a result with the file left as it
// was, or status 3 after one report naming the failed check.
void expectCleanEnd(const std::string& bytes, const std::string& what) {
  testkit::ScopedTempDir dir;
  const std::string path = dir.file("damaged.hlp");
  writeFile(path, bytes);
  const testkit::RunResult result = dump(path, dir.path());
  if (result.exitCode == 0) {
    EXPECT_EQ(result.err, "") << what;
    if (!bytes.empty()) {
      EXPECT_EQ(readFile(path), bytes) << what;
    }
    return;
  }
  EXPECT_EQ(result.exitCode, 3) << what << "\n" << result.err;
  EXPECT_EQ(result.err.rfind("Assertion failed: ", 0), 0u) << what;
  EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1)
      << what << "\n"
      << result.err;
}

TEST(HelpDump, DamagedFilesEndCleanly) {
  testkit::ScopedTempDir dir;
  for (bool rich : {false, true}) {
    const std::string good = makeHelpFile(dir.file("good.hlp"), rich);
    const std::string name = rich ? "rich file" : "one-topic file";
    for (std::size_t length = 0; length < good.size(); ++length) {
      expectCleanEnd(good.substr(0, length),
                     name + " cut at " + std::to_string(length));
    }
    // The header of both files; every byte of the rich one.
    const std::size_t changed = rich ? good.size() : 12;
    for (std::size_t at = 0; at < changed; ++at) {
      for (int value : {0x00, 0xFF, good[at] ^ 0x01, good[at] ^ 0x80}) {
        std::string bytes = good;
        bytes[at] = static_cast<char>(value);
        expectCleanEnd(bytes, name + " byte " + std::to_string(at) + " = " +
                                  std::to_string(value & 0xFF));
      }
    }
  }
}

}  // namespace
