// A compile on one thread while readers of their own read help files on
// others: the compile gives what it gives alone, and every reader sees what
// one reader alone sees, errors included. Built under ThreadSanitizer too
// (make test-thread).

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testkit/help_reading.h"
#include "testkit/testkit.h"
#include "translate/compile_help.h"

namespace {

TEST(CompileAndReadThreads, ReadersWhileACompileRuns) {
  // Large enough for the compile's own helper threads.
  std::string source;
  for (int i = 0; i < 10000; ++i) {
    const std::string next = std::to_string((i + 1) % 10000);
    source += ".topic T" + std::to_string(i) + "\nTopic " + std::to_string(i) +
              " leads on to {T" + next +
              "} and back to {T0}, in words enough to wrap a line or two "
              "at a small width.\n\n";
  }
  TCompileRequest request;
  request.sourceName = "threads.txt";
  request.sourceBytes = source;
  request.helpFileName = "threads.HLP";
  request.symbolFileName = "threads.H";
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  const TCompileResult alone = compileHelp(request);
  ASSERT_EQ(alone.status, 0);
  ASSERT_TRUE(alone.diagnostics.empty());

  // The compiled file, and a copy whose first topic counts more paragraphs
  // than it holds.
  testkit::ScopedTempDir dir;
  const std::string paths[] = {dir.file("sound.HLP"), dir.file("damaged.HLP")};
  std::string damaged = alone.helpFile;
  damaged[25] = '\xF0';
  testkit::writeFile(paths[0], alone.helpFile);
  testkit::writeFile(paths[1], damaged);
  const std::string seenAlone[] = {testkit::readEverything(paths[0]),
                                   testkit::readEverything(paths[1])};
  ASSERT_EQ(seenAlone[0].find("error: "), std::string::npos);
  ASSERT_EQ(seenAlone[1].rfind("error: ", 0), 0u);

  constexpr std::size_t readers = 3;
  std::atomic<bool> compiling = true;
  std::vector<TCompileResult> compiled;
  std::vector<std::vector<std::string>> seen(readers);
  {
    std::vector<std::jthread> threads;
    threads.emplace_back([&] {
      for (int round = 0; round < 2; ++round)
        compiled.push_back(compileHelp(request));
      compiling = false;
    });
    for (std::size_t r = 0; r < readers; ++r) {
      threads.emplace_back([&, r] {
        // At least a few rounds, and on for as long as the compile runs.
        for (std::size_t round = 0; round < 4 || compiling; ++round)
          seen[r].push_back(testkit::readEverything(paths[(round + r) % 2]));
      });
    }
  }
  for (const TCompileResult& result : compiled) {
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.diagnostics.empty());
    EXPECT_TRUE(result.helpFile == alone.helpFile);
    EXPECT_EQ(result.symbolFile, alone.symbolFile);
  }
  for (std::size_t r = 0; r < readers; ++r) {
    for (std::size_t i = 0; i < seen[r].size(); ++i)
      EXPECT_TRUE(seen[r][i] == seenAlone[(i + r) % 2])
          << "reader " << r << ", read " << i;
  }
}

}  // namespace
