#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "platform/file_handle.h"

// Writes blocks of output to a file on a thread of its own, each with a
// positioned write, in the order they were handed over, so that what the
// system spends on writing a block overlaps the work that fills the next
// one. A fixed set of blocks goes round: the owner fills a free one and
// hands it over, the thread gives it back once it is written.
//
// After a refused write the blocks that follow are dropped unwritten: the
// file ends as it would have had each block been written when it was handed
// over and the run stopped at the refusal.
//
// One thread besides the writer's own may use it.
class TWriteBehind {
 public:
  // Starts the thread with `blocks` blocks of `blockSize` bytes each.
  // Throws std::system_error when no thread can be started, std::bad_alloc
  // without memory for the blocks.
  TWriteBehind(TFileHandle handle, std::size_t blockSize, std::size_t blocks);
  // Waits for the blocks handed over, then stops the thread.
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  std::size_t blockSize() const { return size; }
  // A free block to fill; waits while every block is being written.
  char* takeBlock();
  // Hands over the first n bytes of a block from takeBlock, to be written
  // at the offset; `moment` comes back from settle if the system refuses
  // them. With n == 0 the block is only given back.
  void handOver(char* block, std::size_t n, std::int64_t offset,
                std::int32_t moment);
  // Waits until every block handed over has been written or dropped. Gives
  // the moment of the first refused write once, at the first call after the
  // refusal; nothing otherwise.
  std::optional<std::int32_t> settle();

 private:
  struct TJob {
    char* block = nullptr;
    std::size_t length = 0;
    std::int64_t offset = 0;
    std::int32_t moment = 0;
  };
  // The writer thread's loop.
  void writeJobs();

  const TFileHandle file;
  const std::size_t size;
  std::unique_ptr<char[]> memory;

  std::mutex lock;
  std::condition_variable jobAdded;  // or stopping
  std::condition_variable jobDone;
  // Both hold at most every block, so they never grow once made.
  std::vector<char*> freeBlocks;
  std::vector<TJob> jobs;  // a ring: `pending` jobs from `firstJob`
  std::size_t firstJob = 0;
  std::size_t pending = 0;
  bool stopping = false;
  bool refused = false;
  bool refusalTold = false;
  std::int32_t refusedMoment = 0;

  // Started last, once everything it uses is made.
  std::thread writer;
};
