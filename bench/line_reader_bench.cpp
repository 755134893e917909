// nextSourceLine over a large source, held in memory and read from a file;
// and the lines of that source copied out one by one, with copyToLineFeed
// against a search and then a copy.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "translate/compilation.h"
#include "translate/line_feed_copy.h"
#include "translate/line_reader.h"
#include "translate/source_stream.h"

namespace {

// About 8 MB of text lines of 20 to 75 characters, every tenth one empty.
const std::string& sampleSource() {
  static const std::string text = [] {
    std::string s;
    std::uint32_t seed = 1;
    while (s.size() < (8u << 20)) {
      seed = seed * 1103515245 + 12345;
      const std::size_t width = 20 + (seed >> 16) % 56;
      if ((seed >> 8) % 10 == 0) {
        s += '\n';
        continue;
      }
      for (std::size_t i = 0; i < width; ++i)
        s += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26);
      s += '\n';
    }
    return s;
  }();
  return text;
}

// Reads every line of the source up to its end.
void readAllLines(TSourceStream& source) {
  const TCompilation compilation;
  while (!sourceFinished(source))
    benchmark::DoNotOptimize(nextSourceLine(source));
}

void BM_NextSourceLineFromMemory(benchmark::State& state) {
  const std::string& text = sampleSource();
  for (auto _ : state) {
    TSourceStream source(text);
    readAllLines(source);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NextSourceLineFromMemory)->Unit(benchmark::kMillisecond);

void BM_NextSourceLineFromFile(benchmark::State& state) {
  const std::string& text = sampleSource();
  std::string pattern =
      (std::filesystem::temp_directory_path() / "koru-bench-XXXXXX").string();
  char* name = pattern.data();
  const int fd = mkstemp(name);
  std::FILE* file = fd < 0 ? nullptr : fdopen(fd, "wb");
  if (file == nullptr) {
    state.SkipWithError("no temporary file");
    return;
  }
  std::fwrite(text.data(), 1, text.size(), file);
  std::fclose(file);
  for (auto _ : state) {
    TSourceStream source;
    if (!source.open(name)) {
      state.SkipWithError("cannot open the temporary file");
      break;
    }
    readAllLines(source);
  }
  std::remove(name);
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
BENCHMARK(BM_NextSourceLineFromFile)->Unit(benchmark::kMillisecond);

// Copies every line of the sample to one place through `copyLine(from,
// window, out)`, which returns the line feed that ends the line.
template <class CopyLine>
void copyLines(benchmark::State& state, CopyLine copyLine) {
  const std::string& text = sampleSource();
  char out[256 + lineFeedCopySlack];
  // The last lines go without: the copy reads on past the window.
  const char* const end = text.data() + text.size() - 256 - lineFeedCopySlack;
  for (auto _ : state) {
    for (const char* from = text.data(); from < end;) {
      const char* lineFeed = copyLine(from, 255, out);
      if (lineFeed == nullptr) break;
      benchmark::DoNotOptimize(out);
      from = lineFeed + 1;
    }
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}

void BM_CopyLinesFindingTheirEnd(benchmark::State& state) {
  copyLines(state, copyToLineFeed);
}
BENCHMARK(BM_CopyLinesFindingTheirEnd)->Unit(benchmark::kMillisecond);

void BM_CopyLinesAfterMemchr(benchmark::State& state) {
  copyLines(state, [](const char* from, std::size_t window, char* out) {
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(from, '\n', window));
    if (lineFeed != nullptr)
      std::memcpy(out, from, static_cast<std::size_t>(lineFeed - from));
    return lineFeed;
  });
}
BENCHMARK(BM_CopyLinesAfterMemchr)->Unit(benchmark::kMillisecond);

}  // namespace
