#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "translate/name_scan.h"
#include "translate/source_stream.h"

// Sources smaller than this are scanned by one thread: starting threads
// would cost more than it saves.
inline constexpr std::int64_t parallelScanMinimum = std::int64_t{256} * 1024;

// How far after a split the line start that begins a range is looked for;
// a split without one within this many bytes is dropped, its range merged
// with the one before it.
inline constexpr std::size_t rangeStartWindow = std::size_t{16} * 1024;

// Where the ranges of the scan of a source of `size` bytes are split: none
// for a small source or a machine of one processor, otherwise the source cut
// into equal parts, as many as processors up to four, beyond which the
// reads meet no more cores worth their start.
std::vector<std::int64_t> nameScanSplits(std::int64_t size);

// Notes every topic name of the source with its number, counting from
// `counter`, exactly as scanTopicNames does, through readers of its own.
// The source is cut into ranges, each beginning at the first line start at
// or after a split (`splits` ascending); the first is scanned here, each
// other on a thread of its own, and their names are then noted in the order
// of the source.
void scanSourceNames(const TSourceStream& source, std::int32_t counter,
                     TNameScan& names, std::span<const std::int64_t> splits);
// The same with the splits that nameScanSplits gives for the source.
void scanSourceNames(const TSourceStream& source, std::int32_t counter,
                     TNameScan& names);
