#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

// Messages of the protocol on a byte stream: each a block of header lines
// ("Content-Length: N", others ignored) ended by an empty line, then N
// bytes of JSON.
class TMessageReader {
 public:
  // Reads n bytes into the buffer, fewer only at the end: the count. The
  // reader asks for no byte that the message does not need, so a stream
  // that blocks until it has them does not wait for bytes to come.
  using TRead = std::function<std::size_t(char*, std::size_t)>;
  explicit TMessageReader(TRead read) : read_(std::move(read)) {}

  enum class TStatus { message, malformed, end };
  // The next message's body, or what is wrong with a header block that
  // gives none (the block is passed over, so that the next one is read).
  TStatus next(std::string& body, std::string& problem);

  // The most bytes a message may have; a larger one is passed over.
  static constexpr std::size_t bodyLimit = std::size_t{1} << 28;

 private:
  // Reads up to `wanted` bytes more; false at the end.
  bool fill(std::size_t wanted);
  // Drops n bytes, reading on as far as they go.
  void skip(std::size_t n);

  TRead read_;
  std::string buffer_;
  std::size_t at_ = 0;
};

// The message framed for the stream.
std::string framed(std::string_view body);
