#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "helpfile/help_store.h"

struct TNameEntry;

// For each context number given to a topic so far, the name that took it
// last; in blocks, so that only the numbers in use take memory.
class TContextOwners {
 public:
  const TNameEntry*& operator[](std::uint16_t context) {
    std::unique_ptr<const TNameEntry*[]>& block = blocks[context / blockSize];
    if (!block) block = std::make_unique<const TNameEntry*[]>(blockSize);
    return block[context % blockSize];
  }

 private:
  static constexpr std::size_t blockSize = 1024;
  std::unique_ptr<const TNameEntry*[]> blocks[65536 / blockSize];
};

// The position of the topic each context number was given to last, handed
// to the store's index once all topics are in. The index grows its table
// ten slots at a time, copying it each time: per topic, that made the
// copying grow with the square of the topics (about 70 MB moved for the
// 11,000 topics of the 100 MB bench source). Given the highest number
// first, it makes its table once, with the same slots and values.
class TContextPositions {
 public:
  void note(std::uint16_t context, std::int32_t position) {
    if (context >= positions.size()) positions.resize(context + 1u, unset);
    positions[context] = position;
  }
  void enterInto(THelpStore& store);

 private:
  static constexpr std::int32_t unset = -1;
  std::vector<std::int32_t> positions;
};
