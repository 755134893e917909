#pragma once

// The object streams in one include: the stream base, the identity tables,
// the reader and the writer, and the stream that is both.
#include "objstream/object_reader.h"
#include "objstream/object_writer.h"
#include "objstream/stream_base.h"

// A reader and a writer sharing one buffer and one status.
class TObjReadWriter : public TObjReader, public TObjWriter {
 public:
  // Builds both tables, then attachBuffer(buffer).
  explicit TObjReadWriter(std::streambuf* buffer) { attachBuffer(buffer); }

 protected:
  // Builds the tables only.
  TObjReadWriter() = default;
};
