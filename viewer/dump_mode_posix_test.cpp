// The JSON dump of a file large enough to be made on helper threads is, byte
// for byte and error for error, what it is on one processor, where it is
// made on the main thread alone. The processor is set by affinity, which
// the program inherits.

#include <gtest/gtest.h>

#include <sched.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "testkit/testkit.h"

namespace {

using testkit::readFile;
using testkit::writeFile;

// While it lives, this thread, and what it starts, runs on one processor.
class TOneProcessor {
 public:
  TOneProcessor() {
    CPU_ZERO(&all);
    if (sched_getaffinity(0, sizeof all, &all) != 0) return;
    cpu_set_t one;
    CPU_ZERO(&one);
    for (std::size_t cpu = 0; cpu < std::size_t{CPU_SETSIZE}; ++cpu) {
      if (CPU_ISSET(cpu, &all)) {
        CPU_SET(cpu, &one);
        break;
      }
    }
    pinned = sched_setaffinity(0, sizeof one, &one) == 0;
  }
  ~TOneProcessor() {
    if (pinned) sched_setaffinity(0, sizeof all, &all);
  }
  TOneProcessor(const TOneProcessor&) = delete;
  TOneProcessor& operator=(const TOneProcessor&) = delete;

 private:
  cpu_set_t all;
  bool pinned = false;
};

constexpr std::size_t topics = 1400;
// A topic far larger than the others, written in pieces.
constexpr std::size_t longTopic = 300;
constexpr std::size_t longParagraphs = 200;

// Over a MiB of topics, with text that needs escapes and references.
std::string largeSource() {
  std::string source;
  for (std::size_t i = 0; i < topics; ++i) {
    source += ".topic T" + std::to_string(i) + "=" + std::to_string(i + 1) +
              "\nTopic " + std::to_string(i) + ", see {T" +
              std::to_string((i + 1) % topics) + "} or {the caf\xC3\xA9:T0}.\n";
    for (int line = 0; line < 12; ++line) {
      source +=
          "A \"quoted\" word, a back\\slash,\ta tab, na\xC3\xAFve "
          "\xE2\x80\x94 and text enough to fill it.\n";
    }
    source += "\n  A fixed line " + std::to_string(i) + "\n\n";
    for (std::size_t p = 0; i == longTopic && p < longParagraphs; ++p) {
      source += "Paragraph " + std::to_string(p) +
                " of the long topic, see {T" + std::to_string(p) + "}. " +
                std::string(600, 'x') + "\n\n";
    }
  }
  return source;
}

TEST(DumpMode, JsonOnSeveralThreadsIsAsOnOne) {
  testkit::ScopedTempDir dir;
  writeFile(dir.file("big.txt"), largeSource());
  ASSERT_EQ(testkit::runKoru({"big.txt", "big.HLP"}, "", dir.path()).exitCode,
            0);
  // A copy with a damaged record two thirds in, after many batches.
  std::string bytes = readFile(dir.file("big.HLP"));
  ASSERT_GT(bytes.size(), std::size_t{1} << 20);
  const std::size_t name = bytes.find("THelpTopic", bytes.size() * 2 / 3);
  ASSERT_NE(name, std::string::npos);
  bytes[name + 1] = 'X';
  writeFile(dir.file("damaged.HLP"), bytes);
  writeFile(dir.file("damaged.H"), readFile(dir.file("big.H")));

  std::map<std::string, testkit::RunResult> dumps;
  for (const char* file : {"big.HLP", "damaged.HLP"}) {
    const std::vector<std::string> args{"--dump", "--json", file};
    const testkit::RunResult several =
        testkit::runProgram(KORU_VIEW_BIN, args, "", dir.path());
    testkit::RunResult one;
    {
      const TOneProcessor pin;
      one = testkit::runProgram(KORU_VIEW_BIN, args, "", dir.path());
    }
    EXPECT_EQ(several.exitCode, one.exitCode) << file;
    EXPECT_EQ(several.err, one.err) << file;
    EXPECT_TRUE(several.out == one.out) << file;
    dumps[file] = several;
  }
  // The long topic whole, in order, in a well-formed document.
  const auto dump = nlohmann::json::parse(dumps["big.HLP"].out);
  ASSERT_EQ(dump["topics"].size(), topics);
  const auto& paragraphs = dump["topics"][longTopic]["paragraphs"];
  // Two paragraphs come before the long ones, each after a blank line.
  ASSERT_EQ(paragraphs.size(), std::size_t{2 + longParagraphs});
  for (std::size_t p = 0; p < longParagraphs; ++p) {
    const std::string text = paragraphs[2 + p]["text"];
    EXPECT_EQ(text.rfind("\nParagraph " + std::to_string(p) + " ", 0), 0u) << p;
  }
  EXPECT_EQ(dump["topics"][longTopic]["links"].size(),
            std::size_t{2 + longParagraphs});

  const testkit::RunResult& damaged = dumps["damaged.HLP"];
  EXPECT_EQ(damaged.exitCode, 1);
  EXPECT_NE(damaged.err.find("the class name is not a help class"),
            std::string::npos)
      << damaged.err;
  EXPECT_NE(damaged.out.find("\"names\": [\"T600\"]"), std::string::npos);
}

}  // namespace
