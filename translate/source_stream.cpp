#include "translate/source_stream.h"

#include <algorithm>
#include <cstring>

#include "frontend/diagnostics.h"
#include "platform/file_handle.h"

namespace {

constexpr std::size_t blockSize = 1 << 16;

}  // namespace

TSourceStream::TSourceStream(std::string_view bytes)
    : next(bytes.data()), last(bytes.data() + bytes.size()) {}

TSourceStream::~TSourceStream() {
  if (file != nullptr) std::fclose(file);
}

bool TSourceStream::open(const std::string& name) {
  // Only a regular file: a FIFO would wait for a writer or read as empty,
  // a device such as a terminal would wait for input.
  TFileOpenRequest request;
  request.read = true;
  request.regularOnly = true;
  const TFileHandle handle = fileHandleOpen(name.c_str(), request);
  if (handle == invalidFileHandle) return false;
  file = fileHandleStream(handle, "rb");
  if (file == nullptr) return false;
  // Whole blocks go straight into our own buffer; a second buffer in stdio
  // would only copy them once more.
  std::setvbuf(file, nullptr, _IONBF, 0);
  fileName = name;
  block = std::make_unique<char[]>(blockSize);
  next = last = block.get();
  drained = false;
  // Reading the first block now finds a directory or an unreadable file
  // before any output file is touched.
  std::size_t got = std::fread(block.get(), 1, blockSize, file);
  if (std::ferror(file)) return false;
  last = block.get() + got;
  drained = got == 0;
  return true;
}

bool TSourceStream::refill() {
  if (drained) return false;
  std::size_t kept = static_cast<std::size_t>(last - next);
  std::memmove(block.get(), next, kept);
  std::size_t got = std::fread(block.get() + kept, 1, blockSize - kept, file);
  next = block.get();
  last = block.get() + kept + got;
  if (got > 0) return true;
  if (std::ferror(file)) reportError("File " + fileName + " cannot be read.");
  drained = true;
  return false;
}

std::size_t TSourceStream::readLine(char* dest, std::size_t limit) {
  std::size_t taken = 0;
  for (;;) {
    if (taken == limit) return taken;
    if (next == last && !refill()) {
      endReached = true;
      return taken;
    }
    const char* stop =
        next + std::min(static_cast<std::size_t>(last - next), limit - taken);
    const char* p = next;
    while (p != stop && *p != '\n' && *p != '\r') ++p;
    std::memcpy(dest + taken, next, static_cast<std::size_t>(p - next));
    taken += static_cast<std::size_t>(p - next);
    next = p;
    if (p == stop) continue;
    if (*p == '\n') {
      ++next;
      return taken;
    }
    // A carriage return ends the line only together with a line feed; on
    // its own it is an ordinary character.
    if (next + 1 == last) refill();
    if (next + 1 != last && next[1] == '\n') {
      next += 2;
      return taken;
    }
    dest[taken++] = *next++;
  }
}
