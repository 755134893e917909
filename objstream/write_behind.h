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
// A few bytes (a patch of a placeholder, say) are copied out of their block,
// which is free again at once, and the thread is not woken for them: they
// go out with the next block or at settle, so that a run of patches costs
// neither a block nor a wake-up each.
//
// After a refused write the writes that follow are dropped: the file ends
// as it would have had each write been made when it was handed over and
// the run stopped at the refusal.
//
// One thread besides the writer's own may use it.
class TWriteBehind {
 public:
  // Output of at most this many bytes (a placeholder's patch is two) is
  // copied out of its block.
  static constexpr std::size_t fewBytes = 8;

  // Starts the thread with `blocks` blocks of `blockSize` bytes each.
  // Throws std::system_error when no thread can be started, std::bad_alloc
  // without memory for the blocks.
  TWriteBehind(TFileHandle handle, std::size_t blockSize, std::size_t blocks);
  // Waits for the output handed over, then stops the thread.
  ~TWriteBehind();
  TWriteBehind(const TWriteBehind&) = delete;
  TWriteBehind& operator=(const TWriteBehind&) = delete;

  std::size_t blockSize() const { return size; }
  // A free block to fill; waits while every block is being written.
  char* takeBlock();
  // Hands over the first n bytes of a block from takeBlock, to be written
  // at the offset; `moment` comes back from settle if the system refuses
  // them. With n == 0 the block is only given back. Waits while the queue
  // of writes is full.
  void handOver(char* block, std::size_t n, std::int64_t offset,
                std::int32_t moment);
  // Waits until everything handed over has been written or dropped. Gives
  // the moment of the first refused write once, at the first call after the
  // refusal; nothing otherwise.
  std::optional<std::int32_t> settle();

 private:
  struct TJob {
    char* block = nullptr;  // null when the bytes are the job's own
    std::int64_t offset = 0;
    std::uint32_t length = 0;  // at most a block
    std::int32_t moment = 0;
    char bytes[fewBytes] = {};
  };
  // The writer thread's loop.
  void writeJobs();
  // Wakes the writer and waits, with the lock held, until `ready` holds.
  template <class Ready>
  void waitFor(std::unique_lock<std::mutex>& guard, Ready ready);

  const TFileHandle file;
  const std::size_t size;
  std::unique_ptr<char[]> memory;

  std::mutex lock;
  std::condition_variable jobAdded;  // or stopping
  std::condition_variable jobDone;
  // Neither grows once made: the free blocks never exceed the blocks, and
  // a full queue waits.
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
