// A topic's paragraphs made and given up, topic after topic: from the
// paragraph pool, and allocated and freed each time as before it.

#include <benchmark/benchmark.h>

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include "helpfile/help_topic.h"
#include "translate/paragraph_pool.h"

namespace {

// The texts of a topic: twenty paragraphs of 40 to 1,560 bytes.
std::vector<std::string> topicTexts() {
  std::vector<std::string> texts;
  for (std::size_t i = 0; i < 20; ++i)
    texts.emplace_back(40 + (i * 397) % 1521, 'x');
  return texts;
}

void BM_TopicParagraphsFromPool(benchmark::State& state) {
  const std::vector<std::string> texts = topicTexts();
  TParagraphPool pool;
  for (auto _ : state) {
    THelpTopic topic;
    for (const std::string& text : texts)
      topic.appendParagraph(pool.make(text, true));
    benchmark::DoNotOptimize(topic.firstPara);
    pool.takeBack(topic);
  }
}
BENCHMARK(BM_TopicParagraphsFromPool);

void BM_TopicParagraphsAllocated(benchmark::State& state) {
  const std::vector<std::string> texts = topicTexts();
  for (auto _ : state) {
    THelpTopic topic;
    for (const std::string& text : texts)
      topic.appendParagraph(std::make_unique<THelpParagraph>(text, true));
    benchmark::DoNotOptimize(topic.firstPara);
  }
}
BENCHMARK(BM_TopicParagraphsAllocated);

}  // namespace
