#pragma once

#include <cstdint>
#include <memory>

#include "containers/disposable.h"
#include "helpfile/help_format.h"
#include "objstream/class_registry.h"
#include "objstream/persistent.h"

// Maps context numbers to the file positions of their topics: a dense table
// addressed by context number, -1 where a context has no topic.
class THelpIndex : public TDisposable, public TPersistent {
 public:
  // An empty index: no table.
  THelpIndex() = default;
  THelpIndex(const THelpIndex&) = delete;
  THelpIndex& operator=(const THelpIndex&) = delete;

  // A new index whose fields are about to be loaded, as its persistent part.
  static TPersistent* createEmpty();
  // The registration under "THelpIndex".
  static const TClassEntry classEntry;

  // The position recorded for the context, or -1 when there is none.
  std::int32_t topicPosition(int context) const;
  // Records the position for the context, growing the table to the next
  // multiple of 10 above it. A context below 0 or above maxContext is
  // ignored.
  void setTopicPosition(int context, std::int32_t position);

  const char* className() const override;
  void* loadFields(TObjReader& reader) override;
  void storeFields(TObjWriter& writer) override;

  std::uint16_t slotCount = 0;
  std::unique_ptr<std::int32_t[]> topicPos;  // slotCount entries, owned
};
