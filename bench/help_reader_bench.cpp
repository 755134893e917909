// Laying out a topic with the most links koru accepts (65535) and placing
// every link, in one pass, against the topic's own locateLink for each link
// (which lays the topic out again from its first line every time).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "helpfile/help_reader.h"

namespace {

// Wrapped paragraphs of 4096 bytes, a link every 12 bytes: "see Topic123 "
// style text, about 780 KB for 65535 links, so most stored starts are past
// 32767 and wrap around.
std::unique_ptr<THelpTopic> topicWithLinks(int links) {
  auto topic = std::make_unique<THelpTopic>();
  std::string paragraph;
  std::int64_t position = 1;  // of the next byte, from 1
  topic->resizeLinks(links);
  for (int i = 0; i < links; ++i) {
    const std::string word = "Name" + std::to_string(i % 10000);
    if (paragraph.size() + 4 + word.size() + 1 > 4096) {
      position += static_cast<std::int64_t>(paragraph.size());
      topic->appendParagraph(std::make_unique<THelpParagraph>(paragraph, true));
      paragraph.clear();
    }
    paragraph += "see ";
    const std::int64_t start =
        position + static_cast<std::int64_t>(paragraph.size());
    topic->putLink(i, {static_cast<std::int16_t>(i % 100),
                       static_cast<std::int16_t>(start & 0xFFFF),
                       static_cast<std::uint8_t>(word.size())});
    paragraph += word + " ";
  }
  topic->appendParagraph(std::make_unique<THelpParagraph>(paragraph, true));
  return topic;
}

void BM_LayoutPlacingEveryLink(benchmark::State& state) {
  const auto topic = topicWithLinks(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    const THelpLayout layout(*topic, 80);
    benchmark::DoNotOptimize(layout.references().back().line);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LayoutPlacingEveryLink)
    ->Arg(4800)
    ->Arg(65535)
    ->Unit(benchmark::kMillisecond);

// The topic's own locateLink for every link: quadratic, and only right
// while stored starts are true positions (2700 links end near 32767).
void BM_LocateLinkForEach(benchmark::State& state) {
  auto topic = topicWithLinks(static_cast<int>(state.range(0)));
  topic->setLineWidth(80);
  for (auto _ : state) {
    for (int i = 0; i < topic->linkTotal(); ++i) {
      benchmark::DoNotOptimize(topic->locateLink(i));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LocateLinkForEach)->Arg(2700)->Unit(benchmark::kMillisecond);

}  // namespace
