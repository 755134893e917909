// lineAt downward through a long topic, at an ordinary and a narrow width.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "helpfile/help_topic.h"

namespace {

// About 200 KB of wrapped and fixed paragraphs.
std::unique_ptr<THelpTopic> longTopic() {
  auto topic = std::make_unique<THelpTopic>();
  std::string wrapped;
  // The phrase has 56 bytes, so 27 copies make 1,512. With the 224 bytes of `fixed`, 120 pairs
  // come to 208,320 bytes.
  while (wrapped.size() < 1500)
    wrapped += "each line of text is wrapped to the width of the window ";
  std::string fixed;
  for (int i = 0; i < 8; ++i) fixed += "    a fixed line of a table\n";
  for (int i = 0; i < 120; ++i) {
    topic->appendParagraph(std::make_unique<THelpParagraph>(wrapped, true));
    topic->appendParagraph(std::make_unique<THelpParagraph>(fixed, false));
  }
  return topic;
}

void BM_LineAtDownward(benchmark::State& state) {
  std::unique_ptr<THelpTopic> topic = longTopic();
  // The width is set before lineTotal() is asked, because the number of wrapped lines depends on
  // it. Lines are numbered from 1, so the loop below includes `total` itself.
  topic->setLineWidth(static_cast<int>(state.range(0)));
  const int total = topic->lineTotal();
  for (auto _ : state) {
    for (int n = 1; n <= total; ++n) benchmark::DoNotOptimize(topic->lineAt(n));
  }
  state.SetItemsProcessed(state.iterations() * total);
}
BENCHMARK(BM_LineAtDownward)->Arg(78)->Arg(20)->Unit(benchmark::kMillisecond);

}  // namespace
