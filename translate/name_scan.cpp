/*
 * Reads a source for its header lines only and collects the topic names with their numbers in a
 * hash table with linear probing. scanTopicNames runs scanHeaders, which parses each header and
 * hands its names to noteHeaderNames, which stores them in the TNameScan. TScanState carries the
 * counter and the flags from line to line, and from one call to the next.
 */
#include "translate/name_scan.h"

#include <utility>
#include <vector>

#include "containers/ptr_collection.h"
#include "translate/header_parser.h"
#include "translate/line_reader.h"
#include "translate/name_hash.h"

void TNameScan::note(std::string_view name, std::uint16_t context) {
  if (numberOf(name) >= 0) return;
  // This may replace the slots, so it has to come before the mask and the index are worked out.
  reserveSlot();
  const std::uint32_t code = hashName(name);
  const std::size_t mask = slots.size() - 1;
  std::size_t i = code & mask;
  while (slots[i].nameAt != noName) i = (i + 1) & mask;
  // The length is kept in one byte, so a name may have at most 255 bytes.
  slots[i] = TSlot{static_cast<std::uint32_t>(names.size()), context,
                   static_cast<std::uint8_t>(name.size()), topOf(code)};
  names.append(name);
  ++count;
}

std::int32_t TNameScan::numberOf(std::string_view name) const {
  if (slots.empty()) return -1;
  const std::uint32_t code = hashName(name);
  const std::size_t mask = slots.size() - 1;
  // The loop ends because reserveSlot leaves at least one slot in eight free. The top byte of the
  // code spares most comparisons of unequal names that share a run of slots.
  for (std::size_t i = code & mask;; i = (i + 1) & mask) {
    const TSlot& slot = slots[i];
    if (slot.nameAt == noName) return -1;
    if (slot.codeTop == topOf(code) && nameOf(slot) == name)
      return slot.context;
  }
}

void TNameScan::reserveSlot() {
  // Of 256 slots 224 may be used: 224 * 8 equals 256 * 7, and the 225th name doubles them. Without
  // slots the test fails too, which makes the first 256. Sizes stay powers of two, as the masks
  // need.
  if ((count + 1) * 8 <= slots.size() * 7) return;
  std::vector<TSlot> old = std::move(slots);
  slots.assign(old.empty() ? 256 : old.size() * 2, TSlot{noName, 0, 0, 0});
  const std::size_t mask = slots.size() - 1;
  for (const TSlot& slot : old) {
    if (slot.nameAt == noName) continue;
    std::size_t i = hashName(nameOf(slot)) & mask;
    while (slots[i].nameAt != noName) i = (i + 1) & mask;
    slots[i] = slot;
  }
}

void scanHeaders(
    TSourceStream& source, TScanState& state,
    const std::function<bool(const std::vector<THeaderName>&)>& noteHeader) {
  char line[sizeof lineBuffer];
  // The compilation takes the first non-empty line as a header; after that
  // a topic's text runs up to the first line that begins with "." or the
  // character 26, which is then read as the next header.
  std::vector<THeaderName> header;
  const auto take = [&](std::string_view name, std::uint16_t context,
                        bool given) {
    header.push_back(THeaderName{std::string(name), context, given});
  };
  while (!state.stopped && !source.atEnd()) {
    // Text lines are passed over unread.
    if (!state.headerNext) {
      source.skipLinesUntil('.', endMark, sizeof line - 1);
      if (source.atEnd()) return;
    }
    const std::size_t length = source.readLine(line, sizeof line - 1);
    // An empty line leaves headerNext set, so the next line with text is still taken as the first
    // header.
    if (length == 0) continue;
    if (!state.headerNext && line[0] != '.' && line[0] != endMark) continue;
    state.headerNext = false;
    header.clear();
    const THeaderFault fault =
        scanHeaderLine(std::string_view(line, length), state.counter, take);
    // A malformed header stops the scan before noteHeader is called, so names already taken from
    // it are dropped. A line that is notHeader does not stop it.
    state.stopped =
        (fault != THeaderFault::none && fault != THeaderFault::notHeader) ||
        noteHeader(header);
  }
}

// As note keeps a name's first number, the order decides between duplicates: ".topic A, B, A"
// counted from 2 gives 3, 4 and 5, and A keeps 5. The size is checked after the whole header, so
// it may end above the limit.
bool noteHeaderNames(const std::vector<THeaderName>& header, TNameScan& names) {
  for (auto n = header.rbegin(); n != header.rend(); ++n)
    names.note(n->name, n->context);
  return names.size() >= collectionCapacityLimit;
}

void scanTopicNames(TSourceStream& source, TScanState& state,
                    TNameScan& names) {
  scanHeaders(source, state, [&](const std::vector<THeaderName>& header) {
    return noteHeaderNames(header, names);
  });
}

void scanTopicNames(TSourceStream& source, std::int32_t counter,
                    TNameScan& names) {
  // The fresh state takes the next non-empty line as a header, so the source must stand at its
  // start.
  TScanState state;
  state.counter = counter;
  scanTopicNames(source, state, names);
}
