/*
 * Collects a handle's bytes in 64 KiB chunks, so text may pass the limit by up to one chunk.
 */
#include "platform/file_handle.h"

bool fileHandleReadUpTo(TFileHandle handle, std::size_t limit,
                        std::string& text) {
  char chunk[64 * 1024];
  while (text.size() <= limit) {
    const std::int64_t got = fileHandleRead(handle, chunk, sizeof chunk);
    if (got < 0) return false;
    if (got == 0) return true;
    text.append(chunk, static_cast<std::size_t>(got));
  }
  return true;
}
