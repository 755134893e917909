#pragma once

#include <cstdint>
#include <ios>
#include <limits>
#include <streambuf>

#include "platform/ending_error.h"

// Status bits of a stream.
inline constexpr int stEnd = 0x01;   // end of data reached
inline constexpr int stFail = 0x02;  // an operation failed; still usable
inline constexpr int stBad = 0x04;   // the buffer or file is unusable
inline constexpr int stHard = 0x80;  // hard failure; resetStatus keeps it

// Seek directions.
inline constexpr int sdBegin = 0;
inline constexpr int sdCurrent = 1;
inline constexpr int sdEnd = 2;

// The first byte of a pointer record.
inline constexpr std::uint8_t tagNull = 0x00;       // a null pointer
inline constexpr std::uint8_t tagBackRef = 0x01;    // 16-bit index follows
inline constexpr std::uint8_t tagNewObject = 0x02;  // an object record follows

// The code fatal() is given for an object of an unregistered class.
inline constexpr int errUnknownClass = 0;

static_assert(std::numeric_limits<float>::is_iec559 &&
                  std::numeric_limits<double>::is_iec559,
              "streams store IEEE 754 floats");

// Misuse a stream cannot survive. The operation that met it is left. A
// program ends on it at once with status 3, without a message.
class TStreamFatal : public TEndingError {
 public:
  TStreamFatal(int code, const void* object);

  int code() const { return errorCode; }
  // The object the stream could not handle, to compare with; it may be
  // gone by the time the error is caught.
  const void* object() const { return subject; }

 private:
  int errorCode;
  const void* subject;
};

// The state every stream shares: the byte buffer (not owned) and the status
// bits. A virtual base, so that a stream that reads and writes has one
// buffer and one status. No read or write changes the status.
class TObjStreamBase {
 public:
  explicit TObjStreamBase(std::streambuf* buffer);
  // Streams are deleted through this base; the whole stream goes.
  virtual ~TObjStreamBase() = default;
  TObjStreamBase(const TObjStreamBase&) = delete;
  TObjStreamBase& operator=(const TObjStreamBase&) = delete;

  // Uses the buffer (never null) and clears every status bit, stHard too.
  void attachBuffer(std::streambuf* buffer) {
    sbuf = buffer;
    statusBits = 0;
  }
  std::streambuf* buffer() const { return sbuf; }

  std::int32_t status() const { return statusBits; }
  // No bit set.
  bool isGood() const { return statusBits == 0; }
  bool atEnd() const { return (statusBits & stEnd) != 0; }
  // stFail or stBad set.
  bool failed() const { return (statusBits & (stFail | stBad)) != 0; }
  // stBad set.
  bool broken() const { return (statusBits & stBad) != 0; }
  // True exactly when the stream has not failed.
  explicit operator bool() const { return !failed(); }
  bool operator!() const { return failed(); }

  // Replaces the bits by `bits`, keeping stHard.
  void resetStatus(int bits = 0) {
    statusBits = (statusBits & stHard) | (bits & 0xFF);
  }
  void addStatus(int bits) { statusBits |= bits & 0xFF; }

  // Misuse the stream cannot survive (code errUnknownClass: an object of
  // an unregistered class to write; the object is the one it could not
  // handle). Throws the TStreamFatal of the code and the object.
  [[noreturn]] static void fatal(int code, const void* object);

 protected:
  // No buffer yet: the file streams attach theirs in their constructors.
  TObjStreamBase() = default;

  // The buffer's position on the side, as a 32-bit offset (-1 when the
  // buffer cannot tell).
  std::int32_t tellSide(std::ios_base::openmode side);
  // Moves both sides by the offset from the direction.
  void seekSides(std::int32_t offset, int direction,
                 std::ios_base::openmode side);

  std::streambuf* sbuf = nullptr;
  std::int32_t statusBits = 0;
};
