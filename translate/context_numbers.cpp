/*
 * Moves the noted positions into a store's index and leaves the object empty.
 */
#include "translate/context_numbers.h"

void TContextPositions::enterInto(THelpStore& store) {
  // With nothing noted, size() - 1 would wrap, so the store stays untouched.
  if (positions.empty()) return;
  THelpIndex& index = *store.topicIndex;
  const auto highest = static_cast<int>(positions.size() - 1);
  index.setTopicPosition(highest, positions.back());
  for (int context = 0; context < highest; ++context)
    if (positions[static_cast<std::size_t>(context)] != unset)
      index.setTopicPosition(context,
                             positions[static_cast<std::size_t>(context)]);
  store.dirty = true;
  positions.clear();
}
