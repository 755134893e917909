#include "objstream/write_behind.h"

#include <algorithm>

namespace {

// Patches queued without waking the writer before the owner waits for it:
// enough that a run of them is written in batches, few enough that the
// queue, which a long run goes all round, takes one page.
constexpr std::size_t queuedPatches = 126;

}  // namespace

TWriteBehind::TWriteBehind(TFileHandle handle, std::size_t blockSize,
                           std::size_t blocks)
    : file(handle),
      size(blockSize),
      memory(new char[blockSize * blocks]),
      jobs(blocks + queuedPatches) {
  freeBlocks.reserve(blocks);
  for (std::size_t i = 0; i < blocks; ++i)
    freeBlocks.push_back(memory.get() + i * blockSize);
  writer = std::thread(&TWriteBehind::writeJobs, this);
}

TWriteBehind::~TWriteBehind() {
  {
    const std::lock_guard<std::mutex> guard(lock);
    stopping = true;
  }
  jobAdded.notify_one();
  writer.join();
}

template <class Ready>
void TWriteBehind::waitFor(std::unique_lock<std::mutex>& guard, Ready ready) {
  if (ready()) return;
  // Patches may be queued that the writer was not woken for.
  jobAdded.notify_one();
  jobDone.wait(guard, ready);
}

char* TWriteBehind::takeBlock() {
  std::unique_lock<std::mutex> guard(lock);
  waitFor(guard, [this] { return !freeBlocks.empty(); });
  // The block free the longest: every block is used in turn, so that the
  // memory a run touches does not depend on how fast the thread writes.
  char* block = freeBlocks.front();
  freeBlocks.erase(freeBlocks.begin());
  return block;
}

void TWriteBehind::handOver(char* block, std::size_t n, std::int64_t offset,
                            std::int32_t moment) {
  std::unique_lock<std::mutex> guard(lock);
  const bool few = n <= fewBytes;
  if (n > 0) {
    waitFor(guard, [this] { return pending < jobs.size(); });
    TJob& job = jobs[(firstJob + pending) % jobs.size()];
    job = TJob{few ? nullptr : block, offset, static_cast<std::uint32_t>(n),
               moment};
    if (few) std::copy_n(block, n, job.bytes);
    ++pending;
  }
  if (few) freeBlocks.push_back(block);
  guard.unlock();
  if (!few) jobAdded.notify_one();
}

std::optional<std::int32_t> TWriteBehind::settle() {
  std::unique_lock<std::mutex> guard(lock);
  waitFor(guard, [this] { return pending == 0; });
  if (!refused || refusalTold) return std::nullopt;
  refusalTold = true;
  return refusedMoment;
}

void TWriteBehind::writeJobs() {
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    jobAdded.wait(guard, [this] { return pending > 0 || stopping; });
    if (pending == 0) return;
    const TJob job = jobs[firstJob];
    const bool dropping = refused;
    guard.unlock();
    const char* bytes = job.block != nullptr ? job.block : job.bytes;
    const bool written =
        dropping || fileHandleWriteAt(file, bytes, job.length, job.offset);
    guard.lock();
    if (!written) {
      refused = true;
      refusedMoment = job.moment;
    }
    firstJob = (firstJob + 1) % jobs.size();
    --pending;
    if (job.block != nullptr) freeBlocks.push_back(job.block);
    jobDone.notify_one();
  }
}
