// extractLinks, and copyExtractingLinks, on typical lines: plain text, one
// link, a link with its own target text, an index line and a literal brace;
// and collectParagraph over a source of paragraphs.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstring>
#include <string>

#include "translate/compilation.h"
#include "translate/line_reader.h"
#include "translate/paragraph_reader.h"

namespace {

// The line is copied back from the sample in each round, inside the timed part, so that every call
// starts from the same text; the cost of the copy is therefore counted too. The copy includes the
// closing zero, so a sample may have at most 255 characters.
void BM_ExtractLinks(benchmark::State& state, const char* sample) {
  char line[256];
  TLinkList links;
  const std::size_t length = std::strlen(sample);
  for (auto _ : state) {
    std::memcpy(line, sample, length + 1);
    benchmark::DoNotOptimize(extractLinks(line, length, 100, links));
    // The links of all rounds gather in one list. Emptying it only past 10,000 bounds its memory
    // and keeps the clearing rare: at one link a round, once in 10,001 rounds.
    if (links.count() > 10000) links.clear();
  }
  links.clear();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(length));
}

// The source line is handed over as a read-only view, so no round restores it, and `out` is filled
// once before the timing starts. Unlike in BM_ExtractLinks, the rounds therefore time no preparing
// copy.
void BM_CopyExtractingLinks(benchmark::State& state, const char* sample) {
  // The line lies in a source block with bytes after it; the line readers
  // leave a copy of it in `out`.
  char block[512] = {};
  const std::string_view line(sample);
  std::memcpy(block, line.data(), line.size());
  char out[256 + matchPiece];
  std::memcpy(out, line.data(), line.size());
  TLinkList links;
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        copyExtractingLinks(std::string_view(block, line.size()),
                            block + sizeof block, out, 100, links));
    if (links.count() > 10000) links.clear();
  }
  links.clear();
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(line.size()));
}

const char plainLine[] =
    "the help viewer shows a topic window when the user presses";
const char oneLinkLine[] =
    "message number search page close {T08600} from the number";
const char ownTextLine[] =
    "see the {editor topic:T00412} for the keys of the editor";
const char indexLine[] =
    "  {T01234}  dialog button number user for and editor and";
const char literalBraceLine[] =
    "a literal {{ brace and a {link:Target} on the same line";

// Both functions run on the same five lines under the same names, so their results can be compared
// pair by pair.
BENCHMARK_CAPTURE(BM_CopyExtractingLinks, plain, plainLine);
BENCHMARK_CAPTURE(BM_CopyExtractingLinks, oneLink, oneLinkLine);
BENCHMARK_CAPTURE(BM_CopyExtractingLinks, ownText, ownTextLine);
BENCHMARK_CAPTURE(BM_CopyExtractingLinks, indexLine, indexLine);
BENCHMARK_CAPTURE(BM_CopyExtractingLinks, literalBrace, literalBraceLine);

BENCHMARK_CAPTURE(BM_ExtractLinks, plain, plainLine);
BENCHMARK_CAPTURE(BM_ExtractLinks, oneLink, oneLinkLine);
BENCHMARK_CAPTURE(BM_ExtractLinks, ownText, ownTextLine);
BENCHMARK_CAPTURE(BM_ExtractLinks, indexLine, indexLine);
BENCHMARK_CAPTURE(BM_ExtractLinks, literalBrace, literalBraceLine);

// About 8 MB of paragraphs of 2 to 9 lines of 20 to 75 characters, every
// fourth one fixed, with a link in every fifth line.
const std::string& paragraphSource() {
  // Built on the first call and kept, before the caller's timing loop begins; the fixed seed gives
  // the same text in every run.
  static const std::string text = [] {
    std::string s;
    std::uint32_t seed = 1;
    for (int paragraph = 0; s.size() < (8u << 20); ++paragraph) {
      const bool fixed = paragraph % 4 == 3;
      seed = seed * 1103515245 + 12345;
      // The shift drops the generator's low bits, which repeat in short cycles. The first seed is
      // 1103527590; shifted it is 16838, whose remainder by 8 is 6, so the first paragraph has 8
      // lines.
      const int lines = 2 + static_cast<int>((seed >> 16) % 8);
      for (int line = 0; line < lines; ++line) {
        seed = seed * 1103515245 + 12345;
        const std::size_t width = 20 + (seed >> 16) % 56;
        if (fixed) s += "  ";
        for (std::size_t i = 0; i < width; ++i)
          s += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26);
        if (line % 5 == 4) {
          s += " {the link:T";
          s += std::to_string(line);
          s += '}';
        }
        s += '\n';
      }
      s += '\n';
    }
    return s;
  }();
  return text;
}

void BM_CollectParagraphs(benchmark::State& state) {
  const std::string& text = paragraphSource();
  TLinkList links;
  for (auto _ : state) {
    // Each round needs a new stream, because the loop below reads until no paragraph is left.
    const TCompilation compilation;
    TSourceStream source(text);
    std::int32_t offset = 0;
    char room[paraTextRoom];
    while (collectParagraph(source, offset, links, room) !=
           TParaMode::undecided) {
      benchmark::DoNotOptimize(room);
      // Emptied with the offset set back to 0, so that each paragraph is collected from the same
      // state as the first and the list stays small.
      links.clear();
      offset = 0;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_CollectParagraphs)->Unit(benchmark::kMillisecond);

}  // namespace
