#include "translate/source_stream.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

#include "translate/diagnostics.h"
#include "translate/line_start_scan.h"

namespace {

// The source is held a block at a time (and a few blocks ahead when read
// ahead); 64 KB keeps the reads few and the block in the processor's cache,
// which larger blocks do not.
constexpr std::size_t blockSize = sourceBlockSize;

}  // namespace

TSourceStream::TSourceStream(std::string_view bytes)
    : heldBytes(bytes), next(bytes.data()), last(bytes.data() + bytes.size()) {
  startReading();
}

TSourceStream::~TSourceStream() {
  // The reader thread stops before its file is closed.
  ahead.reset();
  if (file != invalidFileHandle) fileHandleClose(file);
}

bool TSourceStream::readAhead() {
  if (ahead || file == invalidFileHandle || unread >= 0 || drained)
    return false;
  // Eight blocks: the thread is woken once four are free, and so about
  // once every four blocks.
  constexpr std::size_t aheadBlocks = 8;
  try {
    ahead = std::make_unique<TReadAhead>(file, blockSize, aheadBlocks);
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TSourceStream::open(const std::string& name) {
  return openPart(name, 0, -1);
}

bool TSourceStream::openPart(const std::string& name, std::int64_t from,
                             std::int64_t to) {
  // Only a regular file: a FIFO would wait for a writer or read as empty,
  // a device such as a terminal would wait for input.
  TFileOpenRequest request;
  request.read = true;
  request.regularOnly = true;
  file = fileHandleOpen(name.c_str(), request);
  if (file == invalidFileHandle) return false;
  if (from > 0 && fileHandleSeek(file, from, TFileOrigin::begin) != from)
    return false;
  fileName = name;
  unread = to < 0 ? -1 : std::max<std::int64_t>(to - from, 0);
  block = std::make_unique<char[]>(blockSize);
  next = last = block.get();
  drained = false;
  // Reading the first block now finds an unreadable file before any output
  // file is touched.
  const std::int64_t got =
      countRead(fileHandleRead(file, block.get(), readable(blockSize)));
  if (got < 0) return false;
  last = block.get() + got;
  drained = got == 0;
  startReading();
  return true;
}

bool TSourceStream::openAgain(TSourceStream& fresh, std::int64_t from,
                              std::int64_t to) const {
  return openCopy(fresh, from, to, from <= 0);
}

bool TSourceStream::openCopy(TSourceStream& fresh, std::int64_t from,
                             std::int64_t to, bool skipsMark) const {
  fresh.reportsReadErrors = false;
  fresh.looksForNul = false;
  fresh.skipsByteOrderMark = skipsMark;
  if (!fileName.empty()) return fresh.openPart(fileName, from, to);
  const auto size = static_cast<std::int64_t>(heldBytes.size());
  const std::int64_t end = to < 0 ? size : std::min(to, size);
  const std::int64_t start = std::clamp<std::int64_t>(from, 0, end);
  fresh.heldBytes = heldBytes;
  fresh.next = heldBytes.data() + start;
  fresh.last = heldBytes.data() + end;
  fresh.startReading();
  return true;
}

std::int64_t TSourceStream::size() const {
  if (fileName.empty()) return static_cast<std::int64_t>(heldBytes.size());
  return fileHandleLength(file);
}

std::int64_t TSourceStream::lineStartNear(std::int64_t at,
                                          std::size_t window) const {
  // The byte before `at` tells whether `at` itself begins a line.
  TSourceStream probe;
  const std::int64_t from = at - 1;
  const auto to = from + static_cast<std::int64_t>(std::min(window, blockSize));
  if (at < 1 || !openCopy(probe, from, to, false)) return -1;
  const auto* lineFeed = static_cast<const char*>(std::memchr(
      probe.next, '\n', static_cast<std::size_t>(probe.last - probe.next)));
  if (lineFeed == nullptr) return -1;
  return at + (lineFeed - probe.next);
}

std::size_t TSourceStream::readable(std::size_t room) const {
  if (unread < 0) return room;
  return std::min(room, static_cast<std::size_t>(unread));
}

std::int64_t TSourceStream::countRead(std::int64_t got) {
  if (unread > 0 && got > 0) unread -= got;
  return got;
}

void TSourceStream::startReading() {
  // Editors may put a byte order mark before UTF-8 text; it would hide the
  // first header.
  constexpr std::string_view byteOrderMark = "\xEF\xBB\xBF";
  if (skipsByteOrderMark &&
      std::string_view(next, static_cast<std::size_t>(last - next))
          .starts_with(byteOrderMark))
    next += byteOrderMark.size();
  findNul();
}

void TSourceStream::findNul() {
  if (!looksForNul) return;
  nul = static_cast<const char*>(
      std::memchr(next, '\0', static_cast<std::size_t>(last - next)));
}

void TSourceStream::findBrace(const char* from) {
  brace = static_cast<const char*>(
      std::memchr(from, '{', static_cast<std::size_t>(last - from)));
  if (brace == nullptr) brace = last;
}

std::int64_t TSourceStream::readBlock(std::size_t kept) {
  std::memmove(block.get(), next, kept);
  const std::int64_t got = countRead(
      fileHandleRead(file, block.get() + kept, readable(blockSize - kept)));
  next = block.get();
  last = block.get() + kept + std::max<std::int64_t>(got, 0);
  return got;
}

std::int64_t TSourceStream::takeBlockAhead(std::size_t kept) {
  // The kept bytes go in front of the block read next (the callers keep at
  // most a carriage return), or with it to the spill.
  char keptBytes[TReadAhead::headroom];
  const bool fits = kept <= sizeof keptBytes;
  if (fits)
    std::memcpy(keptBytes, next, kept);
  else
    spill.assign(next, kept);
  const TReadAhead::TBlock read = ahead->next();
  const auto length =
      static_cast<std::size_t>(std::max<std::int64_t>(read.got, 0));
  if (fits) {
    char* into = read.data - kept;
    std::memcpy(into, keptBytes, kept);
    next = into;
  } else {
    spill.append(read.data, length);
    next = spill.data();
  }
  last = next + kept + length;
  return read.got;
}

bool TSourceStream::refill() {
  if (drained) return false;
  ++blocksRead;
  const auto kept = static_cast<std::size_t>(last - next);
  const std::int64_t got = ahead ? takeBlockAhead(kept) : readBlock(kept);
  findNul();
  brace = nullptr;
  if (got > 0) return true;
  if (got < 0 && reportsReadErrors)
    reportErrorAt(placeless(), "File " + fileName + " cannot be read.");
  drained = true;
  return false;
}

std::size_t TSourceStream::readLine(char* dest, std::size_t limit) {
  std::size_t taken = 0;
  pieceLine = linesEnded + 1;
  pieceColumn = column;
  pieceHasNul = false;
  for (;;) {
    if (taken == limit) {
      column += static_cast<std::int32_t>(taken);
      return taken;
    }
    if (next == last && !refill()) {
      endReached = true;
      return taken;
    }
    const std::size_t n =
        std::min(static_cast<std::size_t>(last - next), limit - taken);
    const auto* lineFeed = static_cast<const char*>(std::memchr(next, '\n', n));
    const char* end = lineFeed != nullptr ? lineFeed : next + n;
    // A carriage return ends the line only together with a line feed; on
    // its own it is an ordinary character.
    const bool endsInReturn = end != next && end[-1] == '\r';
    const char* keep = endsInReturn ? end - 1 : end;
    if (nul != nullptr && nul < keep) {
      pieceHasNul = true;
      nul = static_cast<const char*>(
          std::memchr(keep, '\0', static_cast<std::size_t>(last - keep)));
    }
    std::memcpy(dest + taken, next, static_cast<std::size_t>(keep - next));
    taken += static_cast<std::size_t>(keep - next);
    if (lineFeed != nullptr) {
      next = lineFeed + 1;
      return endLine(taken);
    }
    next = keep;
    if (!endsInReturn) continue;
    // The return is last in the piece: the byte after it decides.
    if (next + 1 == last) refill();
    if (next + 1 != last && next[1] == '\n') {
      next += 2;
      return endLine(taken);
    }
    dest[taken++] = *next++;
  }
}

namespace {

// The first byte `c` in [from, last), or `last`.
const char* findByte(const char* from, const char* last, char c) {
  const auto* found = static_cast<const char*>(
      std::memchr(from, c, static_cast<std::size_t>(last - from)));
  return found != nullptr ? found : last;
}

// The last line feed in [from, to), or null.
const char* lastLineFeed(const char* from, const char* to) {
  const std::size_t at =
      std::string_view(from, static_cast<std::size_t>(to - from)).rfind('\n');
  return at == std::string_view::npos ? nullptr : from + at;
}

}  // namespace

void TSourceStream::skipLinesUntil(char a, char b, std::size_t limit) {
  // A piece begins where a line begins and, in a line longer than the
  // limit, every `limit` characters. So only the bytes `a` and `b` need a
  // look, not every line: most of them lie inside a piece. `next` stays at
  // the start of a piece.
  const auto span = static_cast<std::ptrdiff_t>(limit);
  TSkipState& k = skipping;
  if (k.blocks != blocksRead || k.a != a || k.b != b) {
    k = TSkipState{};
    k.a = a;
    k.b = b;
    k.blocks = blocksRead;
  }
  for (;;) {
    if (next == last) {
      if (!refill()) {
        endReached = true;
        return;
      }
      k.from = nullptr;
      k.blocks = blocksRead;
    }
    if (*next == a || *next == b) return;
    if (k.from == nullptr) {
      // Nothing looked at yet: both are searched for from the next byte.
      k.nextA = k.nextB = next;
      k.from = next + 1;
    }
    if (k.from <= next) k.from = next + 1;
    if (k.nextA < k.from) k.nextA = findByte(k.from, last, a);
    if (k.nextB < k.from) k.nextB = findByte(k.from, last, b);
    const char* candidate = std::min(k.nextA, k.nextB);
    if (candidate != last) {
      // The byte after a line end begins a piece; one that lies fewer than
      // `limit` characters after the start of its line or of the piece at
      // `next` does not.
      if (candidate[-1] == '\n') {
        next = candidate;
        column = 0;
        return;
      }
      // A candidate inside a line, as in prose, where most full stops end
      // a sentence: from `next` on, only the bytes after line feeds are
      // looked at, sixty-four at a time, instead of every candidate and the
      // end of its line in turn.
      const TLineStartScan scan = findLineStartWith(next, last, a, b, limit);
      if (scan.found != nullptr) {
        next = scan.found;
        column = 0;
        return;
      }
      if (scan.resume != next) {
        next = scan.resume;
        column = 0;
        continue;
      }
    } else if (const char* lineFeed =
                   lastLineFeed(std::max(next, last - span), last)) {
      // No piece in the block begins with `a` or `b`: on from its last line.
      next = lineFeed + 1;
      column = 0;
      k.from = last;
      continue;
    }
    // A piece of a long line, or the last of the block: one at a time.
    const std::size_t window =
        std::min(static_cast<std::size_t>(last - next), limit);
    if (const auto* lineFeed =
            static_cast<const char*>(std::memchr(next, '\n', window))) {
      next = lineFeed + 1;
      column = 0;
      continue;
    }
    char piece[256];
    readLine(piece, std::min(limit, sizeof piece));
    if (k.blocks != blocksRead) {
      k.from = nullptr;
      k.blocks = blocksRead;
    }
  }
}

std::size_t TSourceStream::endLine(std::size_t taken) {
  ++linesEnded;
  column = 0;
  return taken;
}
