// storeTopic of a realistic topic (twenty paragraphs of about 400 bytes, 40
// links) into a help file stream on disk: made of paragraphs, and laid out
// in the compiler's draft, its paragraphs put there each time.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "helpfile/help_store.h"
#include "helpfile/help_topic.h"
#include "objstream/file_stream.h"
#include "translate/topic_draft.h"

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

// Stores topics through `store(THelpStore&)` into a temporary file.
template <class Store>
void storeTopics(benchmark::State& state, Store store) {
  std::string pattern =
      (std::filesystem::temp_directory_path() / "koru-bench-XXXXXX").string();
  char* name = pattern.data();
  const int fd = mkstemp(name);
  if (fd < 0) {
    state.SkipWithError("no temporary file");
    return;
  }
  close(fd);
  linkTargetWriter = nullptr;
  std::int64_t bytes = 0;
  {
    THelpStore help(
        new TObjFileStream(name, omOut | omBinary, defaultProtection));
    for (auto _ : state) {
      store(help);
      // Every round writes over the same place, so the file stays small.
      bytes += help.nextTopicPos - 12;
      help.nextTopicPos = helpHeaderSize;
    }
  }
  std::remove(name);
  state.SetBytesProcessed(bytes);
}

void BM_StoreTopic(benchmark::State& state) {
  std::unique_ptr<THelpTopic> topic = sampleTopic();
  storeTopics(state, [&](THelpStore& help) { help.storeTopic(topic.get()); });
}
BENCHMARK(BM_StoreTopic);

void BM_StoreTopicDraft(benchmark::State& state) {
  const std::unique_ptr<THelpTopic> topic = sampleTopic();
  TTopicDraft draft;
  storeTopics(state, [&](THelpStore& help) {
    draft.clear();
    for (const THelpParagraph* p = topic->firstPara; p; p = p->nextPara) {
      std::memcpy(draft.nextText(), p->textBytes.get(), p->textLen);
      draft.endParagraph(p->textLen, p->wordWrap);
    }
    draft.links.assign(topic->links.get(),
                       topic->links.get() + topic->linkCount);
    help.storeTopic(&draft);
  });
}
BENCHMARK(BM_StoreTopicDraft);

}  // namespace
