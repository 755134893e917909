// The decompiler's search for the source of text whose braces and
// references the rules do not place: lines of nested braces and empty
// references that step back over them.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decompile/escape_search.h"
#include "decompile/reference_scan.h"

namespace {

// No name is defined, so every reference is a placeholder.
class TNoNames : public TTargetNames {
 public:
  std::span<const std::string> namesOf(int) const override { return {}; }
  bool defines(std::string_view) const override { return false; }
};

// The text and references of a wrapped paragraph of the line, noted by the
// decompiler's model of koru's scan.
class TParagraph : public TNoteCheck {
 public:
  explicit TParagraph(std::string_view line) {
    TReferenceScan scan;
    feedScan(scan, line, 0, *this);
    text = scan.line + ' ';
  }

  bool accepts(std::size_t, std::size_t offset, std::size_t span,
               std::string_view) const override {
    references.push_back(
        {static_cast<std::int64_t>(offset), static_cast<int>(span)});
    return true;
  }

  std::string text;
  mutable std::vector<TReference> references;
};

void BM_SearchSource(benchmark::State& state, const char* line) {
  const TParagraph p(line);
  const TNoNames names;
  TFoundSource found;
  for (auto _ : state) {
    if (!searchSource(p.text, p.references, names, found))
      state.SkipWithError("no source found");
    benchmark::DoNotOptimize(found.bytes.data());
  }
}

BENCHMARK_CAPTURE(
    BM_SearchSource, stepsBack,
    "{{{{}{{{}}}} {z{}{{{}}} {B{{{}}}{{{}}\x10\x90\xff}\xff}}}"
    " {B{{}{{{}}}\xff}{\xff}}} {B{{{}{{{}}}}}{B{{}}\xff\xa0}}}}c}0");
BENCHMARK_CAPTURE(BM_SearchSource, seventeenReferences,
                  "}}{{{{{{{}}}\x17\x7f\xff\xff\xff\xff}}|\x7f}{|{{{{{}}}\x17~"
                  "\xff\xff\xff\xff}}|\x7f}{\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4"
                  "\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4\xf4|{{{{w{{{{{{{{\x8a{{{{}"
                  "{{{{{{}}}}}}}}an0h");
BENCHMARK_CAPTURE(BM_SearchSource, longReferenceTexts,
                  "See {B} and {the endxxxxxxxxxxx\x8axxxxxxxxxxxxx y y y{{{"
                  "\x8a{{{{}{{{{{{}xxxxxxxxxxxxxxxxxxxxxxxxx\x8bxx\x91xxx y y y"
                  " y y y y y y y y y y y y y y y \x92 y y y y y y y y \x8e y y"
                  " y y y y{{{\x8a{{{{}{{{{{{}}}}}}xxxxxxxxxxxxxxxxxxxed {A} y"
                  " y y y y yxxxxxxxxx");

}  // namespace
