#include "objstream/file_buffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <system_error>

namespace {

// Large enough that a whole topic usually goes out in one write.
constexpr std::size_t defaultAreaSize = std::size_t{256} * 1024;

// Two blocks: one filled while the other is written, which takes a
// fraction of the time filling it takes.
constexpr std::size_t behindBlocks = 2;

using traits = std::streambuf::traits_type;

TFileOpenRequest requestFor(int mode, int protection) {
  const bool in = (mode & omIn) != 0;
  const bool out = (mode & omOut) != 0;
  const bool keepEnd = (mode & (omAtEnd | omAppend)) != 0;
  TFileOpenRequest request;
  request.read = in;
  request.write = out;
  request.append = (mode & omAppend) != 0;
  request.readOnlyFile = protection == readOnlyProtection;
  if (!out) return request;  // reading only: an existing file, as it is
  request.create = (mode & omNoCreate) == 0;
  request.exclusive = (mode & omNoReplace) != 0;
  // Writing only empties the file unless told to keep its end; reading and
  // writing keeps it unless told to truncate.
  request.truncate = (mode & omTruncate) != 0 || (!in && !keepEnd);
  return request;
}

}  // namespace

TFileBuffer::~TFileBuffer() {
  if (isOpen()) close();
}

bool TFileBuffer::open(const char* name, int mode, int protection) {
  if (isOpen()) return false;
  if ((mode & omAppend) != 0) mode |= omOut;
  if ((mode & (omIn | omOut)) == 0) return false;
  const int refuseAll = omOut | omNoCreate | omNoReplace;
  if ((mode & refuseAll) == refuseAll) return false;
  const TFileOpenRequest request = requestFor(mode, protection);
  const TFileHandle handle = fileHandleOpen(name, request);
  if (handle == invalidFileHandle) return false;
  TFileAccess access;
  access.valid = true;
  access.read = request.read;
  access.write = request.write;
  access.append = request.append;
  const bool atEnd = (mode & (omAtEnd | omAppend)) != 0;
  adopt(handle, access,
        atEnd ? fileHandleSeek(handle, 0, TFileOrigin::end) : 0);
  return true;
}

bool TFileBuffer::attach(TFileHandle handle) {
  if (isOpen()) return false;
  const TFileAccess access = fileHandleAccess(handle);
  if (!access.valid) return false;
  // A wrapped handle may be anywhere.
  adopt(handle, access, fileHandleSeek(handle, 0, TFileOrigin::current));
  return true;
}

void TFileBuffer::adopt(TFileHandle handle, const TFileAccess& access,
                        std::int64_t start) {
  fd = handle;
  canRead = access.read;
  canWrite = access.write;
  appending = access.append;
  readOnlyLength = -1;
  failedWrite = false;
  // A handle that cannot seek (a pipe) is taken as it comes.
  canSeek = fileHandleSeek(handle, 0, TFileOrigin::current) >= 0;
  filePos = std::max<std::int64_t>(start, 0);
  handlePos = filePos;
}

bool TFileBuffer::setBuffer(char* memory, std::size_t length) {
  if (isOpen() && hasArea) return false;
  ownedArea.reset();
  area = memory;
  areaSize = memory == nullptr ? 0 : length;
  hasArea = true;
  return true;
}

bool TFileBuffer::close() {
  if (!isOpen()) return false;
  const bool settled = settle();
  const bool flushed = stopWritingBehind() && settled;
  const bool closed = fileHandleClose(fd);
  if (!closed && canWrite) noteWriteFailure(moment());
  reset();
  return flushed && closed;
}

void TFileBuffer::abandon() {
  if (!isOpen()) return;
  failureHandler = nullptr;
  layer = nullptr;
  laidBegin = laidEnd = areaEnd = nullptr;
  overflowBlock = overflowEnd = nullptr;
  // The area may be one of the writer's blocks.
  setp(nullptr, nullptr);
  stopWritingBehind();
  fileHandleClose(fd);
  reset();
}

bool TFileBuffer::writeInBackground() {
  if (behind || !isOpen() || !canWrite || appending || !canSeek) return false;
  // The caller's area stays the caller's: the blocks are the writer's own.
  if (hasArea && ownedArea == nullptr) return false;
  ensureArea();
  if (areaSize == 0) return false;
  settle();
  try {
    behind = std::make_unique<TWriteBehind>(fd, areaSize, behindBlocks);
  } catch (const std::system_error&) {
    return false;
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool TFileBuffer::stopWritingBehind() {
  if (!behind) return true;
  const bool written = settleWrites();
  behind.reset();
  return written;
}

bool TFileBuffer::settleWrites() {
  if (behind) {
    if (const auto refused = behind->settle()) noteWriteFailure(*refused);
  }
  return !failedWrite;
}

std::int64_t TFileBuffer::fileLength() {
  if (!isOpen()) return -1;
  settleWrites();
  return fileHandleLength(fd);
}

void TFileBuffer::reset() {
  fd = invalidFileHandle;
  canRead = false;
  canWrite = false;
  appending = false;
  canSeek = false;
  filePos = 0;
  handlePos = -1;
  dropInput();
  setp(nullptr, nullptr);
}

std::int64_t TFileBuffer::bytesRemaining() {
  if (!isOpen() || !canRead) return 0;
  if (!canSeek) return -1;
  settleWrites();
  // Nothing written through this buffer changes a file opened for reading
  // only, so its length is asked once.
  if (canWrite || readOnlyLength < 0) readOnlyLength = fileHandleLength(fd);
  std::int64_t end = readOnlyLength;
  if (writing()) end = std::max<std::int64_t>(end, position());
  return std::max<std::int64_t>(end - position(), 0);
}

std::int64_t TFileBuffer::position() const {
  if (writing()) return filePos + (pptr() - pbase());
  if (reading()) return filePos + (inNext - inBegin);
  return filePos;
}

void TFileBuffer::ensureArea() {
  if (hasArea) return;
  hasArea = true;
  ownedArea.reset(new (std::nothrow) char[defaultAreaSize]);
  // Without memory for an area the buffer still works, a byte at a time.
  area = ownedArea.get();
  areaSize = area == nullptr ? 0 : defaultAreaSize;
}

bool TFileBuffer::placeHandle() {
  if (handlePos == filePos) return true;
  handlePos = fileHandleSeek(fd, filePos, TFileOrigin::begin);
  return handlePos == filePos;
}

bool TFileBuffer::writeBytes(const char* data, std::size_t n) {
  // An appending file puts every write at its end whatever the position.
  const bool ok = (appending || placeHandle()) && fileHandleWrite(fd, data, n);
  if (!ok) return dropRefused(n);
  if (appending) {
    handlePos = fileHandleSeek(fd, 0, TFileOrigin::current);
    filePos = handlePos;
    return true;
  }
  filePos += static_cast<std::int64_t>(n);
  handlePos = filePos;
  return true;
}

bool TFileBuffer::beginLaying(std::size_t gap, TLaidOutput& owner) {
  if (layer != nullptr || !isOpen() || !canWrite || appending) return false;
  // The area a put would start.
  beginWriting();
  if (!writing() || static_cast<std::size_t>(epptr() - pptr()) < gap)
    return false;
  layer = &owner;
  areaEnd = epptr();
  laidBegin = laidEnd = pptr() + gap;
  endPutAreaAt(laidBegin);
  return true;
}

char* TFileBuffer::layNext(std::size_t atLeast) {
  if (layer == nullptr) return nullptr;
  if (overflowBlock == nullptr) {
    if (static_cast<std::size_t>(areaEnd - laidEnd) >= atLeast) return laidEnd;
    if (!behind || areaSize < atLeast) return nullptr;
    overflowBlock = overflowEnd = behind->takeBlock();
  }
  return static_cast<std::size_t>(overflowBlock + areaSize - overflowEnd) >=
                 atLeast
             ? overflowEnd
             : nullptr;
}

void TFileBuffer::endLaying() {
  layer = nullptr;
  endPutAreaAt(areaEnd);
}

void TFileBuffer::endPutAreaAt(char* end) {
  char* base = pbase();
  const auto used = static_cast<int>(pptr() - base);
  setp(base, end);
  pbump(used);
}

bool TFileBuffer::putLaid() {
  if (layer == nullptr) return false;
  if (pptr() != laidBegin) {
    moveLaidOut();
    return false;
  }
  const auto laid = static_cast<int>(laidEnd - laidBegin);
  endLaying();
  pbump(laid);
  if (overflowBlock != nullptr) putOverflow();
  return true;
}

void TFileBuffer::putOverflow() {
  char* block = overflowBlock;
  const auto n = static_cast<std::size_t>(overflowEnd - block);
  overflowBlock = overflowEnd = nullptr;
  // The area takes what it has room for, as a put would have filled it.
  const std::size_t fill =
      std::min(n, static_cast<std::size_t>(epptr() - pptr()));
  std::copy_n(block, fill, pptr());
  pbump(static_cast<int>(fill));
  if (fill == n) {
    behind->handOver(block, 0, 0, 0);
    return;
  }
  // The area is full and goes to the file, as it would have at the next
  // byte put; the rest moves to the front of the block that follows it.
  writePending();
  std::memmove(block, block + fill, n - fill);
  setp(block, block + areaSize);
  pbump(static_cast<int>(n - fill));
}

void TFileBuffer::moveLaidOut() {
  TLaidOutput* owner = layer;
  endLaying();
  owner->moveOut(laidBegin, static_cast<std::size_t>(laidEnd - laidBegin));
  if (overflowBlock == nullptr) return;
  owner->moveOut(overflowBlock,
                 static_cast<std::size_t>(overflowEnd - overflowBlock));
  behind->handOver(overflowBlock, 0, 0, 0);
  overflowBlock = overflowEnd = nullptr;
}

bool TFileBuffer::writePending() {
  if (layer != nullptr) moveLaidOut();
  if (!writing()) return true;
  if (behind) return handOverPending();
  const auto n = static_cast<std::size_t>(pptr() - pbase());
  const bool ok = n == 0 || writeBytes(pbase(), n);
  setp(area, area + areaSize);
  return ok;
}

bool TFileBuffer::dropRefused(std::size_t n) {
  noteWriteFailure(moment());
  filePos += static_cast<std::int64_t>(n);
  handlePos = -1;
  return false;
}

bool TFileBuffer::handOverPending() {
  char* block = pbase();
  const auto n = static_cast<std::size_t>(pptr() - block);
  setp(nullptr, nullptr);
  // The writer's positioned writes leave the handle alone, yet the handle
  // is placed wherever a write made in turn would have needed it, so that a
  // file that only seems to reposition (a device) is refused where it was.
  if (n > 0 && !placeHandle()) {
    behind->handOver(block, 0, 0, 0);
    settleWrites();
    return dropRefused(n);
  }
  behind->handOver(block, n, filePos, moment());
  filePos += static_cast<std::int64_t>(n);
  if (n > 0) handlePos = filePos;
  return true;
}

void TFileBuffer::beginWriting() {
  if (writing()) return;
  settle();
  ensureArea();
  startPutArea();
}

void TFileBuffer::startPutArea() {
  if (areaSize == 0) return;
  char* block = behind ? behind->takeBlock() : area;
  setp(block, block + areaSize);
}

bool TFileBuffer::settle() {
  if (writing()) {
    const bool ok = writePending();
    setp(nullptr, nullptr);
    return ok;
  }
  if (reading()) {
    filePos = position();
    dropInput();
  }
  return true;
}

void TFileBuffer::noteWriteFailure(std::int32_t refusedMoment) {
  if (failedWrite) return;
  failedWrite = true;
  if (failureHandler != nullptr) failureHandler(refusedMoment);
}

TFileBuffer::int_type TFileBuffer::overflow(int_type c) {
  if (!isOpen() || !canWrite) return traits::eof();
  // A put beyond the gap in front of laid bytes.
  if (layer != nullptr) moveLaidOut();
  beginWriting();
  if (traits::eq_int_type(c, traits::eof())) {
    return writePending() ? traits::not_eof(c) : traits::eof();
  }
  if (areaSize == 0) {
    const char byte = traits::to_char_type(c);
    return writeBytes(&byte, 1) ? c : traits::eof();
  }
  if (pptr() == epptr()) {
    writePending();
    if (!writing()) startPutArea();
  }
  *pptr() = traits::to_char_type(c);
  pbump(1);
  return c;
}

TFileBuffer::int_type TFileBuffer::underflow() {
  if (!isOpen() || !canRead) return traits::eof();
  if (reading() && inNext < inEnd) return traits::to_int_type(*inNext);
  settle();
  settleWrites();
  // The handle stayed where the writes handed over were placed.
  if (behind) handlePos = -1;
  ensureArea();
  if (!placeHandle()) return traits::eof();
  char* into = areaSize > 0 ? area : &oneByte;
  const std::size_t room = areaSize > 0 ? areaSize : 1;
  const std::int64_t got = fileHandleRead(fd, into, room);
  if (got <= 0) {
    // After an error the handle's position is not known.
    if (got < 0) handlePos = -1;
    return traits::eof();
  }
  handlePos = filePos + got;
  inBegin = into;
  inNext = into;
  inEnd = into + got;
  return traits::to_int_type(*into);
}

TFileBuffer::int_type TFileBuffer::uflow() {
  const int_type c = underflow();
  if (!traits::eq_int_type(c, traits::eof())) ++inNext;
  return c;
}

std::streamsize TFileBuffer::xsgetn(char* data, std::streamsize n) {
  std::streamsize got = 0;
  while (got < n) {
    if (traits::eq_int_type(underflow(), traits::eof())) break;
    const std::streamsize part =
        std::min<std::streamsize>(n - got, inEnd - inNext);
    std::copy_n(inNext, part, data + got);
    inNext += part;
    got += part;
  }
  return got;
}

TFileBuffer::pos_type TFileBuffer::seekoff(off_type offset,
                                           std::ios_base::seekdir way,
                                           std::ios_base::openmode) {
  const pos_type refused = pos_type(off_type(-1));
  if (!isOpen()) return refused;
  // The end counts the pending output; an appending file's position is
  // only known once its output has gone out.
  if (way == std::ios_base::end || appending) writePending();
  std::int64_t target = offset;
  if (way == std::ios_base::cur) target += position();
  if (way == std::ios_base::end) {
    const std::int64_t length = fileLength();
    if (length < 0) return refused;
    target += length;
  }
  if (target < 0) return refused;
  // A tell, or a seek that stays in place, hands nothing over: the next
  // byte goes where it would have gone anyway.
  if (target == position()) return pos_type(off_type(target));
  // Pending output reaches the file before the position moves, so that its
  // length is right.
  writePending();
  // Input already in the get area is kept when the target lies within it.
  if (reading() && target >= filePos && target <= filePos + (inEnd - inBegin)) {
    inNext = inBegin + (target - filePos);
    return pos_type(off_type(target));
  }
  settle();
  filePos = target;
  return pos_type(off_type(target));
}

TFileBuffer::pos_type TFileBuffer::seekpos(pos_type position,
                                           std::ios_base::openmode which) {
  return seekoff(off_type(position), std::ios_base::beg, which);
}

int TFileBuffer::sync() {
  const bool handed = writePending();
  return handed && (!behind || settleWrites()) ? 0 : -1;
}

std::streamsize TFileBuffer::showmanyc() {
  const std::int64_t remaining = bytesRemaining();
  if (remaining < 0) return 0;
  return remaining > 0 ? static_cast<std::streamsize>(remaining) : -1;
}
