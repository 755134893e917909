#include "translate/parallel_name_scan.h"

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>

#include "containers/ptr_collection.h"
#include "platform/processors.h"
#include "translate/wraparound_arithmetic.h"

namespace {

// The names of a range other than the first, read before the ranges ahead
// of it are: with no header pending at its start, and numbers counted from
// a counter of 0 until a header gives one, so that they can be placed once
// the counter at the range's start is known.
class TRangeNames {
 public:
  // Reads the range and keeps its names, until `stop` is requested.
  void scan(TSourceStream& range, const std::stop_token& stop) {
    state.counter = 0;
    state.headerNext = false;
    try {
      scanHeaders(range, state, [&](const std::vector<THeaderName>& header) {
        keep(header);
        truncated = truncated || stop.stop_requested();
        return truncated;
      });
    } catch (const std::bad_alloc&) {
      // Left to the scan in turn, whose thread reports a lack of memory.
      truncated = true;
    }
  }

  // Notes the names as the scan of the whole source would, `before` being
  // where that scan stands at the range's start; moves it to the range's
  // end. False when the names kept do not reach that far.
  bool noteInto(TNameScan& names, TScanState& before) const {
    const std::int32_t start = before.counter;
    for (std::size_t at = 0; at < records.size();) {
      const auto length = static_cast<unsigned char>(records[at]);
      const std::string_view name(records.data() + at + 1, length);
      at += 1 + length;
      auto context = static_cast<std::uint16_t>(
          static_cast<unsigned char>(records[at]) |
          static_cast<unsigned char>(records[at + 1]) << 8);
      const auto flags = static_cast<unsigned char>(records[at + 2]);
      at += 3;
      if ((flags & fromStart) != 0)
        context = static_cast<std::uint16_t>(wrappingAdd(start, context));
      names.note(name, context);
      if ((flags & endsHeader) != 0 &&
          names.size() >= collectionCapacityLimit) {
        before.stopped = true;
        return true;
      }
    }
    if (truncated) return false;
    before.counter =
        counted ? wrappingAdd(start, state.counter) : state.counter;
    before.stopped = state.stopped;
    return true;
  }

 private:
  static constexpr unsigned char fromStart = 1;   // counted, not given
  static constexpr unsigned char endsHeader = 2;  // the header's first name

  // A record per name, last first as they are defined: its length, its
  // bytes, its number (low byte first) and its flags.
  void keep(const std::vector<THeaderName>& header) {
    // The names from the first given number on are counted from it.
    const auto given =
        std::find_if(header.begin(), header.end(),
                     [](const THeaderName& n) { return n.given; });
    const auto firstGiven = given - header.begin();
    for (auto i = static_cast<std::ptrdiff_t>(header.size()) - 1; i >= 0; --i) {
      const THeaderName& n = header[static_cast<std::size_t>(i)];
      const bool counts = counted && i < firstGiven;
      records += static_cast<char>(n.name.size());
      records += n.name;
      records += static_cast<char>(n.context & 0xFF);
      records += static_cast<char>(n.context >> 8);
      records += static_cast<char>((counts ? fromStart : 0) |
                                   (i == 0 ? endsHeader : 0));
      ++kept;
    }
    counted = counted && given == header.end();
    // More names than the name table holds are never noted; past that the
    // scan of the whole source reads the range itself.
    truncated = kept >= static_cast<std::size_t>(collectionCapacityLimit);
  }

  TScanState state;
  std::string records;
  std::size_t kept = 0;
  bool counted = true;  // no number given in the range so far
  bool truncated = false;
};

}  // namespace

std::vector<std::int64_t> nameScanSplits(std::int64_t size) {
  constexpr unsigned mostRanges = 4;
  const unsigned ranges = std::min(usableProcessors(), mostRanges);
  std::vector<std::int64_t> splits;
  if (size < parallelScanMinimum || ranges < 2) return splits;
  for (unsigned k = 1; k < ranges; ++k) splits.push_back(size / ranges * k);
  return splits;
}

void scanSourceNames(const TSourceStream& source, std::int32_t counter,
                     TNameScan& names) {
  scanSourceNames(source, counter, names, nameScanSplits(source.size()));
}

void scanSourceNames(const TSourceStream& source, std::int32_t counter,
                     TNameScan& names, std::span<const std::int64_t> splits) {
  std::vector<std::int64_t> starts{0};
  for (const std::int64_t split : splits) {
    const std::int64_t start = source.lineStartNear(split, rangeStartWindow);
    if (start > starts.back()) starts.push_back(start);
  }
  const std::size_t ranges = starts.size();
  const auto endOf = [&](std::size_t k) {
    return k + 1 < ranges ? starts[k + 1] : std::int64_t{-1};
  };
  // Each reader is opened here, so that its block comes from this thread's
  // memory, which the compilation reuses once the scan is over. Without a
  // reader of the first range there is no scan, as in one piece.
  const auto readers = std::make_unique<TSourceStream[]>(ranges);
  std::vector<bool> opened(ranges);
  for (std::size_t k = 0; k < ranges; ++k)
    opened[k] = source.openAgain(readers[k], starts[k], endOf(k));
  if (!opened[0]) return;
  std::vector<TRangeNames> found(ranges);
  std::vector<std::jthread> threads(ranges);
  for (std::size_t k = 1; k < ranges; ++k) {
    if (!opened[k]) continue;
    try {
      threads[k] = std::jthread([&, k](const std::stop_token& stop) {
        found[k].scan(readers[k], stop);
      });
    } catch (const std::system_error&) {
      // No thread to be had: the range is read here when its turn comes.
    }
  }
  TScanState state;
  state.counter = counter;
  scanTopicNames(readers[0], state, names);
  for (std::size_t k = 1; k < ranges && !state.stopped; ++k) {
    if (threads[k].joinable()) {
      threads[k].join();
      // A range read with no header pending where one is, or without all
      // its names, leaves the rest to be read in turn.
      if (!state.headerNext && found[k].noteInto(names, state)) continue;
    } else if (opened[k]) {
      scanTopicNames(readers[k], state, names);
      continue;
    }
    // The ranges still being read are of no use now; nor are they once the
    // scan stops, where the threads are told so as they are left.
    for (std::jthread& thread : threads) thread.request_stop();
    TSourceStream rest;
    if (source.openAgain(rest, starts[k])) scanTopicNames(rest, state, names);
    break;
  }
}
