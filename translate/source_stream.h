#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_handle.h"

// Bytes read from a source file at a time.
inline constexpr std::size_t sourceBlockSize = std::size_t{64} * 1024;

// The help source as a stream of bytes, read in large blocks and handed out
// one physical line piece at a time. It has the end-of-file state that the
// line reader tests: set by the read that meets the end of the source.
class TSourceStream {
 public:
  TSourceStream() = default;
  // A source over bytes held by the caller, which must outlive the stream.
  explicit TSourceStream(std::string_view bytes);
  ~TSourceStream();
  TSourceStream(const TSourceStream&) = delete;
  TSourceStream& operator=(const TSourceStream&) = delete;

  // Opens the named file and reads its first block. False when the file
  // cannot be opened or cannot be read (no permission) or is not a regular
  // file (a directory, a FIFO, a device).
  bool open(const std::string& name);

  // Makes `fresh` (a stream without source) a second reader of this
  // source from its first byte, for a pass of its own: the file is opened
  // again, bytes held by the caller are shared. A read error ends that
  // reader quietly, as the end of the source would. False when the file
  // cannot be opened again.
  bool openAgain(TSourceStream& fresh) const;

  // Reads at most `limit` characters up to the next line end into `dest`
  // (no terminator) and returns their number. The line end (LF or CR LF) is
  // consumed; after `limit` characters nothing further is consumed. A read
  // that meets the end of the source sets the end-of-file state. A read
  // error ends the process through reportError.
  std::size_t readLine(char* dest, std::size_t limit);

  // Consumes pieces as readLine (…, limit) would, without keeping them,
  // until the next one begins with `a` or `b` or the source ends. A line
  // that lies in the block costs one search for its end.
  void skipLinesUntil(char a, char b, std::size_t limit);

  // True once a read has met the end of the source.
  bool atEnd() const { return endReached; }

  // Where the piece readLine gave last begins: its physical line, from 1,
  // and its byte column, from 0 (a UTF-8 byte order mark before the first
  // line is skipped and not counted).
  std::int32_t lineOfPiece() const { return pieceLine; }
  std::int32_t columnOfPiece() const { return pieceColumn; }
  // True when the piece readLine gave last holds a NUL byte.
  bool pieceHoldsNul() const { return pieceHasNul; }

 private:
  // Keeps the unread bytes, appends the next block after them; false when
  // nothing more could be read.
  bool refill();
  // Skips a byte order mark at the start and looks for the first NUL.
  void startReading();
  // Points `nul` at the first NUL byte from `next`, or null.
  void findNul();
  // Counts the line end just consumed; returns `taken`.
  std::size_t endLine(std::size_t taken);

  TFileHandle file = invalidFileHandle;
  std::string fileName;
  std::string_view heldBytes;  // the caller's bytes, when not a file
  bool reportsReadErrors = true;
  std::unique_ptr<char[]> block;
  const char* next = nullptr;  // first unread byte
  const char* last = nullptr;  // one past the last buffered byte
  bool drained = true;         // the file has given its last byte
  bool endReached = false;
  // The first NUL byte at or after `next`, or null: looked for once a
  // block, so that lines without one cost nothing more.
  const char* nul = nullptr;
  std::int32_t linesEnded = 0;
  std::int32_t column = 0;  // of `next` within its physical line
  std::int32_t pieceLine = 0;
  std::int32_t pieceColumn = 0;
  bool pieceHasNul = false;
};
