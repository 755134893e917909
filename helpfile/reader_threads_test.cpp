// Readers on several threads at once, each with a reader of its own, over
// sound and damaged files: every thread sees what one reader alone sees,
// errors included. Built under ThreadSanitizer too (make test-thread), which
// runs the suites named *Threads.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "testkit/help_bytes.h"
#include "testkit/help_reading.h"
#include "testkit/testkit.h"

namespace {

using testkit::le16;
using testkit::recordStart;
using testkit::topicRecord;

TEST(HelpReaderThreads, ReadersOfTheirOwnSeeWhatOneReaderSees) {
  testkit::ScopedTempDir dir;
  const std::string sound = topicRecord(
      {{"A first topic with words to wrap at a small width. ", true},
       {"See the next one.\n", false}},
      {{3, 7, 5}, {2, 30, 4}});
  const std::vector<std::string> topics[] = {
      {sound, topicRecord({{"Second.\n", false}}), sound},
      // Damage in the last topic: a count beyond the data, a reference back
      // where an object record belongs, a class that is no help class.
      {sound, sound, recordStart("THelpTopic") + le16(0x7000) + "]"},
      {sound, sound, "\x01" + le16(9)},
      {sound, sound, recordStart("TNoSuchClass") + "]"},
  };
  std::vector<std::string> paths, alone;
  for (const std::vector<std::string>& records : topics) {
    paths.push_back(dir.file("f" + std::to_string(paths.size()) + ".hlp"));
    testkit::writeFile(paths.back(),
                       testkit::helpFile(records, {{2, 0}, {3, 1}, {4, 2}}));
    alone.push_back(testkit::readEverything(paths.back()));
  }
  ASSERT_EQ(alone[0].find("error"), std::string::npos) << alone[0];
  for (std::size_t f = 1; f < alone.size(); ++f)
    ASSERT_EQ(alone[f].rfind("error: ", 0), 0u) << alone[f];

  constexpr std::size_t threads = 4;
  constexpr int rounds = 20;
  std::vector<std::vector<std::string>> seen(threads);
  {
    std::vector<std::jthread> readers;
    for (std::size_t t = 0; t < threads; ++t) {
      readers.emplace_back([&, t] {
        for (int round = 0; round < rounds; ++round) {
          // Each thread starts at a different file, so that different
          // errors are raised at the same moment.
          for (std::size_t f = 0; f < paths.size(); ++f)
            seen[t].push_back(
                testkit::readEverything(paths[(f + t) % paths.size()]));
        }
      });
    }
  }
  for (std::size_t t = 0; t < threads; ++t) {
    ASSERT_EQ(seen[t].size(), rounds * paths.size());
    for (std::size_t i = 0; i < seen[t].size(); ++i)
      EXPECT_EQ(seen[t][i], alone[(i + t) % paths.size()])
          << "thread " << t << ", read " << i;
  }
}

}  // namespace
