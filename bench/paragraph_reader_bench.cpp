// extractLinks on typical lines: plain text, one link, a link with its own
// target text, an index line and a literal brace.

#include <benchmark/benchmark.h>

#include <cstring>

#include "translate/paragraph_reader.h"

namespace {

void BM_ExtractLinks(benchmark::State& state, const char* sample) {
  char line[256];
  TLinkList links;
  for (auto _ : state) {
    std::strcpy(line, sample);
    benchmark::DoNotOptimize(extractLinks(line, 100, links));
    if (links.count() > 10000) links.clear();
  }
  links.clear();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(std::strlen(sample)));
}

BENCHMARK_CAPTURE(BM_ExtractLinks, plain,
                  "the help viewer shows a topic window when the user presses");
BENCHMARK_CAPTURE(BM_ExtractLinks, oneLink,
                  "message number search page close {T08600} from the number");
BENCHMARK_CAPTURE(BM_ExtractLinks, ownText,
                  "see the {editor topic:T00412} for the keys of the editor");
BENCHMARK_CAPTURE(BM_ExtractLinks, indexLine,
                  "  {T01234}  dialog button number user for and editor and");
BENCHMARK_CAPTURE(BM_ExtractLinks, literalBrace,
                  "a literal {{ brace and a {link:Target} on the same line");

}  // namespace
