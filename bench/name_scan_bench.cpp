// The names-first scan of a source, in one piece and in ranges, and its
// search of line starts, and the name table's lookups: through its hash
// index, and by binary search in the sorted table for comparison; a topic's
// link targets looked up side by side and one after the other.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "translate/compilation.h"
#include "translate/line_start_scan.h"
#include "translate/name_scan.h"
#include "translate/name_table.h"
#include "translate/paragraph_reader.h"
#include "translate/parallel_name_scan.h"

namespace {

// About 8 MB: a topic header every 60 lines of 20 to 75 characters; with
// `dotted`, each line also ends in a sentence and a leader of full stops, as
// in a table of contents, which the scan has to pass over.
std::string makeSource(bool dotted) {
  std::string s;
  std::uint32_t seed = 1;
  for (int line = 0; s.size() < (8u << 20); ++line) {
    if (line % 60 == 0) {
      s += ".topic T" + std::to_string(line / 60) + "\n";
      continue;
    }
    seed = seed * 1103515245 + 12345;
    const std::size_t width = 20 + (seed >> 16) % 56;
    for (std::size_t i = 0; i < width; ++i)
      s += i % 6 == 5 ? ' ' : static_cast<char>('a' + i % 26);
    if (dotted) s += ". Next " + std::string(30, '.') + " 12.";
    s += '\n';
  }
  return s;
}

const std::string& sampleSource(bool dotted = false) {
  static const std::string plain = makeSource(false);
  static const std::string withStops = makeSource(true);
  return dotted ? withStops : plain;
}

void BM_ScanTopicNames(benchmark::State& state) {
  const std::string& text = sampleSource(state.range(0) != 0);
  for (auto _ : state) {
    TSourceStream source(text);
    TNameScan names;
    scanTopicNames(source, 2, names);
    benchmark::DoNotOptimize(names.size());
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
// 0: plain text lines; 1: lines with full stops.
BENCHMARK(BM_ScanTopicNames)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The sample three times over in a file of its own, as the compiler reads
// a source; removed when the benchmarks end.
class TSampleFile {
 public:
  TSampleFile()
      : path((std::filesystem::temp_directory_path() /
              ("koru-name-scan-" + std::to_string(getpid()) + ".txt"))
                 .string()) {
    std::ofstream out(path, std::ios::binary);
    for (int i = 0; i < 3; ++i) out << sampleSource();
  }
  ~TSampleFile() { std::filesystem::remove(path); }
  TSampleFile(const TSampleFile&) = delete;
  TSampleFile& operator=(const TSampleFile&) = delete;

  const std::string path;
};

// The scan of that file in ranges, each on a thread of its own but the
// first: cut into state.range(0) equal parts.
void BM_ScanSourceNames(benchmark::State& state) {
  static const TSampleFile file;
  TSourceStream source;
  if (!source.open(file.path)) {
    state.SkipWithError("the sample file cannot be read");
    return;
  }
  const std::int64_t size = source.size();
  std::vector<std::int64_t> splits;
  for (std::int64_t k = 1; k < state.range(0); ++k)
    splits.push_back(size / state.range(0) * k);
  for (auto _ : state) {
    TNameScan names;
    scanSourceNames(source, 2, names, splits);
    benchmark::DoNotOptimize(names.size());
  }
  state.SetBytesProcessed(state.iterations() * size);
}
// The number of ranges.
BENCHMARK(BM_ScanSourceNames)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Arg(4)
    ->Arg(6)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The search that passes the text lines with full stops in them, alone:
// every header of the sample found from the one before, sixty-four bytes at
// a time.
void BM_FindLineStartWith(benchmark::State& state) {
  const std::string& text = sampleSource(state.range(0) != 0);
  const char* const last = text.data() + text.size();
  for (auto _ : state) {
    std::size_t found = 0;
    for (const char* from = text.data(); last - from > 1;) {
      const TLineStartScan scan = findLineStartWith(from, last, '.', 26, 255);
      if (scan.found == nullptr) break;
      ++found;
      from = scan.found;
    }
    benchmark::DoNotOptimize(found);
  }
  state.SetBytesProcessed(state.iterations() *
                          static_cast<std::int64_t>(text.size()));
}
// 0: plain text lines; 1: lines with full stops.
BENCHMARK(BM_FindLineStartWith)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A table of n names like a manual's in the running compile, and lookups
// in a scattered order.
std::vector<std::string> tableOf(std::int64_t n) {
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < n; ++i) {
    names.push_back("T" + std::to_string((i * 7919) % n));
    lookUpName(names.back());
  }
  return names;
}

void BM_LookUpNameHashed(benchmark::State& state) {
  const TCompilation compilation;
  const std::vector<std::string> names = tableOf(state.range(0));
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(&lookUpName(names[i]));
    i = (i + 4099) % names.size();
  }
}
BENCHMARK(BM_LookUpNameHashed)->Arg(1000)->Arg(13200)->Arg(15000);

// The link targets of a topic of 64 links among 15,000 names, with the
// table out of the caches as a large source leaves it: looked up side by
// side, or one after the other as each link is written.
class TColdTargets {
 public:
  TColdTargets() : names(tableOf(15000)), flush(std::size_t{32} << 20) {
    for (int i = 0; i < 64; ++i)
      noteLink(names[static_cast<std::size_t>(i * 233) % names.size()], i, 1,
               links);
  }
  // Touches enough memory to push the table out of the caches.
  void evict() {
    for (std::size_t i = 0; i < flush.size(); i += 64) ++flush[i];
    benchmark::ClobberMemory();
  }

  const TCompilation compilation;
  std::vector<std::string> names;
  TLinkList links;

 private:
  std::vector<char> flush;
};

void BM_LookUpLinkTargetsSideBySide(benchmark::State& state) {
  TColdTargets cold;
  for (auto _ : state) {
    state.PauseTiming();
    cold.evict();
    state.ResumeTiming();
    lookUpLinkTargets(cold.links);
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_LookUpLinkTargetsSideBySide);

void BM_LookUpLinkTargetsInTurn(benchmark::State& state) {
  TColdTargets cold;
  for (auto _ : state) {
    state.PauseTiming();
    cold.evict();
    state.ResumeTiming();
    for (const TLinkNote& n : cold.links)
      benchmark::DoNotOptimize(&lookUpName(n.target));
  }
  state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_LookUpLinkTargetsInTurn);

void BM_LookUpNameBySearch(benchmark::State& state) {
  const TCompilation compilation;
  const std::vector<std::string> names = tableOf(state.range(0));
  TNameTable& table = nameTable();
  std::size_t i = 0;
  for (auto _ : state) {
    std::int32_t index = 0;
    table.locate(names[i].c_str(), index);
    benchmark::DoNotOptimize(table.itemAt(index));
    i = (i + 4099) % names.size();
  }
}
BENCHMARK(BM_LookUpNameBySearch)->Arg(1000)->Arg(13200)->Arg(15000);

// Links to names ahead: sites noted for many names, released at their
// definitions, as an all-forward source makes them.
void BM_PatchSitePool(benchmark::State& state) {
  std::vector<TNameEntry> entries;
  for (int n = 0; n < 1000; ++n) entries.emplace_back("T" + std::to_string(n));
  for (auto _ : state) {
    TPatchSitePool pool;
    std::uint32_t seed = 1;
    for (std::size_t defined = 0; defined < entries.size(); ++defined) {
      for (int link = 0; link < 20; ++link) {
        seed = seed * 1103515245 + 12345;
        const std::size_t ahead =
            defined + (seed >> 16) % (entries.size() - defined);
        pool.add(entries[ahead], static_cast<std::int32_t>(seed & 0xFFFFFF));
      }
      pool.release(entries[defined]);
    }
  }
  state.SetItemsProcessed(state.iterations() * 20000);
}
BENCHMARK(BM_PatchSitePool);

}  // namespace
