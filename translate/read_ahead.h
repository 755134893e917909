#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>

#include "platform/file_handle.h"

// Reads a file on a thread of its own, block after block from the handle's
// position, into a fixed ring of blocks, so that what the system spends on
// copying the file to memory overlaps the work on the blocks read before.
// Each read is made as a read in turn would have made it; the thread stops
// after the first that gives nothing (the end of the file, or an error).
//
// One thread besides the reader's own may use it.
class TReadAhead {
 public:
  // Room before each block for bytes its user keeps from the block before.
  static constexpr std::size_t headroom = 64;

  // A block read: `got` as the read gave it (0 at the end, below 0 on an
  // error), its bytes at `data`, with headroom bytes free before them.
  struct TBlock {
    char* data = nullptr;
    std::int64_t got = 0;
  };

  // Starts the thread with `blocks` blocks of `blockSize` bytes. Throws
  // std::system_error when no thread can be started, std::bad_alloc
  // without memory for the blocks.
  TReadAhead(TFileHandle handle, std::size_t blockSize, std::size_t blocks);
  // Stops the thread, waiting for a read in progress.
  ~TReadAhead();
  TReadAhead(const TReadAhead&) = delete;
  TReadAhead& operator=(const TReadAhead&) = delete;

  // The next block read, waiting for it; the block it gave before is given
  // back for the reads to come. Once a block with `got` <= 0 was given,
  // it gives that one again.
  TBlock next();

 private:
  struct TSlot {
    std::unique_ptr<char[]> memory;  // headroom + the block
    std::int64_t got = 0;
  };
  // The reader thread's loop.
  void readBlocks();

  const TFileHandle file;
  const std::size_t size;
  std::unique_ptr<TSlot[]> slots;
  const std::size_t count;

  std::mutex lock;
  std::condition_variable roomMade;  // or stopping
  std::condition_variable blockRead;
  // The ring: `filled` blocks read from `first` on; the one before `first`
  // is the user's while `held` is set.
  std::size_t first = 0;
  std::size_t filled = 0;
  bool held = false;
  bool finished = false;  // a read gave nothing; no more reads
  bool stopping = false;

  // Started last, once everything it uses is made.
  std::thread reader;
};
