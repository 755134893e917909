#include "objstream/write_behind.h"

TWriteBehind::TWriteBehind(TFileHandle handle, std::size_t blockSize,
                           std::size_t blocks)
    : file(handle),
      size(blockSize),
      memory(new char[blockSize * blocks]),
      jobs(blocks) {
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

char* TWriteBehind::takeBlock() {
  std::unique_lock<std::mutex> guard(lock);
  jobDone.wait(guard, [this] { return !freeBlocks.empty(); });
  char* block = freeBlocks.back();
  freeBlocks.pop_back();
  return block;
}

void TWriteBehind::handOver(char* block, std::size_t n, std::int64_t offset,
                            std::int32_t moment) {
  {
    const std::lock_guard<std::mutex> guard(lock);
    if (n == 0) {
      freeBlocks.push_back(block);
      return;
    }
    jobs[(firstJob + pending) % jobs.size()] = TJob{block, n, offset, moment};
    ++pending;
  }
  jobAdded.notify_one();
}

std::optional<std::int32_t> TWriteBehind::settle() {
  std::unique_lock<std::mutex> guard(lock);
  jobDone.wait(guard, [this] { return pending == 0; });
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
    const bool written =
        dropping || fileHandleWriteAt(file, job.block, job.length, job.offset);
    guard.lock();
    if (!written) {
      refused = true;
      refusedMoment = job.moment;
    }
    firstJob = (firstJob + 1) % jobs.size();
    --pending;
    freeBlocks.push_back(job.block);
    jobDone.notify_one();
  }
}
