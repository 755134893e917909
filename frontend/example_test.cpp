// The bundled example, compiled as the README shows it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "helpfile/help_reader.h"
#include "testkit/testkit.h"

namespace {

// No error, no warning, and every cross reference leads to a topic of the
// file: the example shows the language working, not its complaints.
TEST(Example, GuideCompilesCleanlyWithEveryReferenceResolved) {
  testkit::ScopedTempDir dir;
  std::filesystem::copy_file(KORU_EXAMPLES_DIR "/guide.txt",
                             dir.file("guide.txt"));
  const testkit::RunResult run =
      testkit::runKoru({"guide.txt"}, "", dir.path());
  ASSERT_TRUE(testkit::endedWith(run, 0, testkit::banner));

  THelpReader reader(dir.file("guide.HLP"));
  int links = 0;
  reader.forEachRecord([&](const THelpRecord& record) {
    const THelpTopic& topic = *record.topic;
    for (int i = 0; i < topic.linkTotal(); ++i, ++links) {
      const int target = topic.links[static_cast<std::size_t>(i)].target;
      EXPECT_GE(reader.topicPosition(target), THelpReader::firstRecordOffset)
          << "link " << i << " of the topic at " << record.offset
          << " leads to context " << target;
    }
  });
  EXPECT_GT(links, 0);
}

}  // namespace
