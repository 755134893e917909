/*
 * Holds what the reader and writer share: attaching a buffer, raising a fatal error and moving in
 * the buffer. A seek moves input and output together, with the side passed in serving only as the
 * origin of a relative move.
 */
#include "objstream/stream_base.h"

#include <string>

namespace {

std::ios_base::seekdir seekDirection(int direction) {
  if (direction == sdEnd) return std::ios_base::end;
  if (direction == sdCurrent) return std::ios_base::cur;
  return std::ios_base::beg;
}

constexpr std::ios_base::openmode bothSides =
    std::ios_base::in | std::ios_base::out;

}  // namespace

TObjStreamBase::TObjStreamBase(std::streambuf* buffer) {
  attachBuffer(buffer);
}

TStreamFatal::TStreamFatal(int code, const void* object)
    : TEndingError(3, true, "",
                   code == errUnknownClass
                       ? "an object of an unregistered class"
                       : "fatal stream error " + std::to_string(code)),
      errorCode(code),
      subject(object) {}

// Leaves by exception, so storeObject never goes on to number or store an unregistered object.
void TObjStreamBase::fatal(int code, const void* object) {
  throw TStreamFatal(code, object);
}

std::int32_t TObjStreamBase::tellSide(std::ios_base::openmode side) {
  const auto pos = sbuf->pubseekoff(0, std::ios_base::cur, side);
  return static_cast<std::int32_t>(static_cast<std::streamoff>(pos));
}

void TObjStreamBase::seekSides(std::int32_t offset, int direction,
                               std::ios_base::openmode side) {
  // A move relative to the current position is made absolute first: memory
  // buffers refuse relative moves of both sides.
  if (direction == sdCurrent) {
    const std::int32_t here = tellSide(side);
    // Without a known position nothing moves, and no status bit is set.
    if (here < 0) return;
    sbuf->pubseekoff(std::streamoff{here} + offset, std::ios_base::beg,
                     bothSides);
    return;
  }
  sbuf->pubseekoff(offset, seekDirection(direction), bothSides);
}
