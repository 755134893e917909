/*
 * Positions the byte buffer that reading and writing share, and ends the process on misuse.
 * tellSide asks one side where it stands, and seekSides uses that answer to move both sides to the
 * same place.
 */
#include "objstream/stream_base.h"

#include <utility>

#include "platform/process.h"

namespace {

// Any value besides sdEnd and sdCurrent counts from the beginning.
std::ios_base::seekdir seekDirection(int direction) {
  if (direction == sdEnd) return std::ios_base::end;
  if (direction == sdCurrent) return std::ios_base::cur;
  return std::ios_base::beg;
}

constexpr std::ios_base::openmode bothSides =
    std::ios_base::in | std::ios_base::out;

TStreamFatalHandler fatalHandler = nullptr;

}  // namespace

TObjStreamBase::TObjStreamBase(std::streambuf* buffer) {
  attachBuffer(buffer);
}

TStreamFatalHandler setStreamFatalHandler(TStreamFatalHandler handler) {
  return std::exchange(fatalHandler, handler);
}

void TObjStreamBase::fatal(int code, const void* object) {
  if (fatalHandler != nullptr) fatalHandler(code, object);
  abortProcess(3);
}

std::int32_t TObjStreamBase::tellSide(std::ios_base::openmode side) {
  // Seeking by zero from the current position moves nothing and returns the position.
  const auto pos = sbuf->pubseekoff(0, std::ios_base::cur, side);
  return static_cast<std::int32_t>(static_cast<std::streamoff>(pos));
}

void TObjStreamBase::seekSides(std::int32_t offset, int direction,
                               std::ios_base::openmode side) {
  // A move relative to the current position is made absolute first: memory
  // buffers refuse relative moves of both sides.
  if (direction == sdCurrent) {
    const std::int32_t here = tellSide(side);
    if (here < 0) return;
    // At position 100, an offset of -20 takes both sides to 80.
    sbuf->pubseekoff(std::streamoff{here} + offset, std::ios_base::beg,
                     bothSides);
    return;
  }
  sbuf->pubseekoff(offset, seekDirection(direction), bothSides);
}
