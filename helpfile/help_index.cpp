/*
 * Keeps a table of topic positions that grows in tens as contexts are set, and moves it to and
 * from a stream as a 16-bit count followed by that many 32-bit entries. Lookup, growth and saving
 * rely on slotCount matching the length of topicPos, so a change to one needs the other.
 */
#include "helpfile/help_index.h"

#include <algorithm>
#include <new>

#include "objstream/damage_report.h"
#include "objstream/object_reader.h"
#include "objstream/object_writer.h"

namespace {

constexpr TDataCheck check("help_index");

}  // namespace

TPersistent* THelpIndex::createEmpty() {
  return new (std::nothrow) THelpIndex;
}

std::int32_t THelpIndex::topicPosition(int context) const {
  if (context < 0 || context >= slotCount) return -1;
  return topicPos[static_cast<size_t>(context)];
}

void THelpIndex::setTopicPosition(int context, std::int32_t position) {
  // Context 65529 grows the table to 65530 entries; 65530 would need 65540, more than the 16-bit
  // slotCount holds.
  if (context < 0 || context > maxContext) return;
  if (context >= slotCount) {
    // Always to the next multiple of 10, so consecutive contexts reallocate
    // once per ten topics.
    const int newCount = (context + 10) / 10 * 10;
    auto table =
        std::make_unique<std::int32_t[]>(static_cast<size_t>(newCount));
    std::copy_n(topicPos.get(), slotCount, table.get());
    // make_unique leaves the new entries 0, so they are set to -1, the value for no topic.
    std::fill(table.get() + slotCount, table.get() + newCount, -1);
    topicPos = std::move(table);
    slotCount = static_cast<std::uint16_t>(newCount);
  }
  topicPos[static_cast<size_t>(context)] = position;
}

void THelpIndex::storeFields(TObjWriter& writer) {
  writer.put16(slotCount);
  for (int i = 0; i < slotCount; ++i) {
    writer.put32(static_cast<std::uint32_t>(topicPos[static_cast<size_t>(i)]));
  }
}

void* THelpIndex::loadFields(TObjReader& reader) {
  slotCount = reader.get16();
  topicPos.reset();
  // Checked before the table is allocated: a damaged count ends in a report.
  const TSizeCheck entries(reader, std::int64_t{slotCount} * 4);
  check(entries.fits(), "entries fit the data");
  if (slotCount > 0) {
    topicPos = std::make_unique<std::int32_t[]>(slotCount);
    for (int i = 0; i < slotCount; ++i) {
      unsigned char b[4];
      check(entries.arrived(reader.getAll(b, sizeof b)),
            "entries fit the data");
      // Lowest byte first: 0C 00 00 00 gives 12, and FF FF FF FF gives -1.
      topicPos[static_cast<size_t>(i)] = static_cast<std::int32_t>(
          std::uint32_t{b[0]} | std::uint32_t{b[1]} << 8 |
          std::uint32_t{b[2]} << 16 | std::uint32_t{b[3]} << 24);
    }
  }
  return this;
}
