// storeTopic of a realistic topic (twenty paragraphs of about 400 bytes, 40
// links) into a help file stream on disk.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "helpfile/help_store.h"
#include "helpfile/help_topic.h"
#include "objstream/file_stream.h"

namespace {

std::unique_ptr<THelpTopic> sampleTopic() {
  auto topic = std::make_unique<THelpTopic>();
  std::string text;
  while (text.size() < 400) text += "the help viewer shows a topic window ";
  for (int i = 0; i < 20; ++i)
    topic->appendParagraph(std::make_unique<THelpParagraph>(text, i % 5 != 4));
  topic->resizeLinks(40);
  for (int i = 0; i < 40; ++i)
    topic->putLink(i, THelpLink{static_cast<std::int16_t>(i),
                                static_cast<std::int16_t>(i * 200 + 1), 6});
  return topic;
}

void BM_StoreTopic(benchmark::State& state) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "koru-bench-XXXXXX").string();
  char* name = pattern.data();
  const int fd = mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  std::unique_ptr<THelpTopic> topic = sampleTopic();
  linkTargetWriter = nullptr;
  std::int64_t bytes = 0;
  {
    THelpStore store(
        new TObjFileStream(name, omOut | omBinary, defaultProtection));
    for (auto _ : state) {
      store.storeTopic(topic.get());
      // Every round writes over the same place, so the file stays small.
      bytes += store.nextTopicPos - 12;
      store.nextTopicPos = 12;
    }
  }
  std::remove(name);
  state.SetBytesProcessed(bytes);
}
BENCHMARK(BM_StoreTopic);

}  // namespace
