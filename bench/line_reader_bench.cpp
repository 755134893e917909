// nextSourceLine over a large source, held in memory and read from a file.

#include <benchmark/benchmark.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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
  resetLineReader();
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

}  // namespace
