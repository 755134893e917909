#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "platform/file_handle.h"
#include "translate/line_feed_copy.h"
#include "translate/read_ahead.h"

// Bytes read from a source file at a time.
inline constexpr std::size_t sourceBlockSize = std::size_t{64} * 1024;

// A line that lies whole in the source's block, as peekWholeLine gives it.
struct TWholeLine {
  std::string_view text;  // without the line end
  // Whether the text holds a "{", which the paragraph reader looks for: it
  // copies a line without one as it is.
  bool holdsBrace = false;
  // The end of the bytes that may be read from the text on: at or after
  // its end, so that a reader may look at a piece that runs past it.
  const char* readable = nullptr;
};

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
  // source, for a pass of its own: the file is opened again, bytes held by
  // the caller are shared. It reads the bytes from offset `from` up to
  // `to` (-1: to the end), which it takes for the whole source, except that
  // a byte order mark is skipped only at offset 0. A read error ends that
  // reader quietly, as the end of the source would, and it does not look
  // for NUL bytes (pieceHoldsNul stays false): only the compiling reader
  // stops at them. False when the file cannot be opened again.
  bool openAgain(TSourceStream& fresh, std::int64_t from = 0,
                 std::int64_t to = -1) const;

  // Reads the rest of the file on a thread of its own from now on, a few
  // blocks ahead (see TReadAhead), so that copying it to memory overlaps
  // the work on it; the stream reads the same bytes and meets a read error
  // where it would have. Only a stream opened with open(); false (reading
  // on as before) for another one or when no thread can be started.
  bool readAhead();

  // The length of the source in bytes, or -1 when it cannot be told.
  std::int64_t size() const;

  // The offset of the first line start (a byte after a line feed) at or
  // after `at`, when one lies within `window` bytes of it (at most
  // sourceBlockSize); -1 otherwise, and for `at` below 1.
  std::int64_t lineStartNear(std::int64_t at, std::size_t window) const;

  // Reads at most `limit` characters up to the next line end into `dest`
  // (no terminator) and returns their number. The line end (LF or CR LF) is
  // consumed; after `limit` characters nothing further is consumed. A read
  // that meets the end of the source sets the end-of-file state. A read
  // error ends the compile (reportError).
  std::size_t readLine(char* dest, std::size_t limit);

  // The next piece readLine (…, limit) would give, when it is a whole line
  // that lies in the block: it ends in a line end within `limit`
  // characters and holds no NUL byte. Then `line` is its text, without the
  // line end, and true; false otherwise. Nothing is consumed.
  bool peekWholeLine(std::size_t limit, TWholeLine& line) {
    const auto window = std::min(static_cast<std::size_t>(last - next), limit);
    const auto* lineFeed =
        static_cast<const char*>(std::memchr(next, '\n', window));
    if (lineFeed == nullptr || !wholeLineAt(next, lineFeed, line)) return false;
    peeked = lineFeed + 1;
    return true;
  }
  // peekWholeLine, which also copies the text of the line to `out` as it
  // looks for its end: `out` has room for `limit` + lineFeedCopySlack
  // bytes, and those past the text are left undefined.
  bool peekWholeLineInto(std::size_t limit, char* out, TWholeLine& line) {
    if (static_cast<std::size_t>(last - next) < limit + lineFeedCopySlack) {
      if (!peekWholeLine(limit, line)) return false;
      std::memcpy(out, line.text.data(), line.text.size());
      return true;
    }
    const char* lineFeed = copyToLineFeed(next, limit, out);
    if (lineFeed == nullptr || !wholeLineAt(next, lineFeed, line)) return false;
    peeked = lineFeed + 1;
    return true;
  }
  // Takes whole lines, as takeWholeLine takes them, one after the other,
  // copying each to taker.place() (room for `limit` + lineFeedCopySlack
  // bytes) as peekWholeLineInto does and offering it to
  // taker.take(const TWholeLine&, std::int32_t before), `before` being the
  // number of lines this call took before it; the first line it refuses
  // (false) is left unread, and so is the first that lies too near the
  // block's end to be copied this way. Returns the number taken. One call
  // for a run of lines, so that each costs its copy and little more; the
  // places of the lines are known once the call is over (lineInRun and
  // columnInRun tell them during it).
  template <class Taker>
  std::int32_t takeWholeLinesInto(std::size_t limit, Taker& taker) {
    const char* from = next;
    std::int32_t taken = 0;
    while (static_cast<std::size_t>(last - from) >= limit + lineFeedCopySlack) {
      const char* lineFeed = copyToLineFeed(from, limit, taker.place());
      TWholeLine line;
      if (lineFeed == nullptr || !wholeLineAt(from, lineFeed, line) ||
          !taker.take(line, taken))
        break;
      from = lineFeed + 1;
      ++taken;
    }
    if (taken > 0) {
      pieceLine = linesEnded + taken;
      pieceColumn = taken == 1 ? column : 0;
      pieceHasNul = false;
      linesEnded += taken;
      column = 0;
      next = from;
    }
    return taken;
  }
  // Where the line of a run of takeWholeLinesInto with `before` lines
  // before it begins, as lineOfPiece and columnOfPiece tell it once the
  // line is taken.
  std::int32_t lineInRun(std::int32_t before) const {
    return linesEnded + before + 1;
  }
  std::int32_t columnInRun(std::int32_t before) const {
    return before == 0 ? column : 0;
  }

  // Consumes the line peekWholeLine gave last, as readLine would have: it
  // becomes the piece readLine gave last. The text stays where it was.
  void takeWholeLine() {
    pieceLine = linesEnded + 1;
    pieceColumn = column;
    pieceHasNul = false;
    next = peeked;
    ++linesEnded;
    column = 0;
  }

  // Consumes pieces as readLine (…, limit) would, without keeping them,
  // until the next one begins with `a` or `b` or the source ends. Only the
  // bytes `a` and `b` are looked at, not every line (where they stand
  // inside lines, the bytes after line feeds), and the lines passed are not
  // counted: the places of pieces read afterwards are not known.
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
  // The two ways of refill with the `kept` unread bytes: reading the block
  // in turn, or taking the one the reader thread read; what the read gave.
  std::int64_t readBlock(std::size_t kept);
  std::int64_t takeBlockAhead(std::size_t kept);
  // openAgain, which skips a byte order mark at `from` if `skipsMark`.
  bool openCopy(TSourceStream& fresh, std::int64_t from, std::int64_t to,
                bool skipsMark) const;
  // Opens the file to read the bytes [from, to) as openAgain does.
  bool openPart(const std::string& name, std::int64_t from, std::int64_t to);
  // At most `room`, and no more than the part left unread holds.
  std::size_t readable(std::size_t room) const;
  // Counts the bytes a read gave; returns `got`.
  std::int64_t countRead(std::int64_t got);
  // Skips a byte order mark at the start and looks for the first NUL.
  void startReading();
  // Points `nul` at the first NUL byte from `next`, or null.
  void findNul();
  // Points `brace` at the first "{" from `from`, or at `last`.
  void findBrace(const char* from);
  // The line from `from` to `lineFeed` as the peeks give it: its text
  // without the line end, and whether it holds a brace; false when it holds
  // a NUL byte.
  bool wholeLineAt(const char* from, const char* lineFeed, TWholeLine& line) {
    const char* keep =
        lineFeed != from && lineFeed[-1] == '\r' ? lineFeed - 1 : lineFeed;
    if (nul != nullptr && nul < keep) return false;
    if (brace < from) findBrace(from);
    line.text = std::string_view(from, static_cast<std::size_t>(keep - from));
    line.holdsBrace = brace < keep;
    line.readable = last;
    return true;
  }
  // Counts the line end just consumed; returns `taken`.
  std::size_t endLine(std::size_t taken);

  TFileHandle file = invalidFileHandle;
  std::string fileName;
  std::string_view heldBytes;  // the caller's bytes, when not a file
  bool reportsReadErrors = true;
  bool looksForNul = true;
  bool skipsByteOrderMark = true;  // false for a part after the first byte
  std::unique_ptr<char[]> block;
  // The reader thread, when reading ahead; the block is then the one it
  // gave last, or `spill` when the bytes kept from the block before did
  // not fit in front of it.
  std::unique_ptr<TReadAhead> ahead;
  std::string spill;
  const char* next = nullptr;    // first unread byte
  const char* last = nullptr;    // one past the last buffered byte
  const char* peeked = nullptr;  // after the line peekWholeLine gave
  bool drained = true;           // the file has given its last byte
  std::int64_t unread = -1;      // of the part the file is read for; -1: all
  std::uint32_t blocksRead = 0;  // by refill, which moves the bytes
  // What skipLinesUntil knows of the block from one call to the next: the
  // bytes before `from` have been looked at, and nextA and nextB are the
  // first `a` and `b` from there (or `last`).
  struct TSkipState {
    char a = 0;
    char b = 0;
    std::uint32_t blocks = 0;  // blocksRead when they were looked for
    const char* from = nullptr;
    const char* nextA = nullptr;
    const char* nextB = nullptr;
  };
  TSkipState skipping;
  bool endReached = false;
  // The first NUL byte at or after `next`, or null: looked for once a
  // block, so that lines without one cost nothing more.
  const char* nul = nullptr;
  // The first "{" at or after the line peekWholeLine gave last, or `last`;
  // null when not known.
  const char* brace = nullptr;
  std::int32_t linesEnded = 0;
  std::int32_t column = 0;  // of `next` within its physical line
  std::int32_t pieceLine = 0;
  std::int32_t pieceColumn = 0;
  bool pieceHasNul = false;
};
