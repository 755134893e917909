#include "translate/read_ahead.h"

TReadAhead::TReadAhead(TFileHandle handle, std::size_t blockSize,
                       std::size_t blocks)
    : file(handle), size(blockSize), slots(new TSlot[blocks]), count(blocks) {
  for (std::size_t i = 0; i < count; ++i)
    slots[i].memory.reset(new char[headroom + size]);
  reader = std::thread(&TReadAhead::readBlocks, this);
}

TReadAhead::~TReadAhead() {
  {
    const std::lock_guard<std::mutex> guard(lock);
    stopping = true;
  }
  roomMade.notify_one();
  reader.join();
}

TReadAhead::TBlock TReadAhead::next() {
  std::unique_lock<std::mutex> guard(lock);
  if (held) {
    // The block the user had goes back to the reader, which is woken once
    // half the ring is free, so that it reads several blocks a wake-up.
    held = false;
    if (count - filled >= count / 2) roomMade.notify_one();
  }
  blockRead.wait(guard, [this] { return filled > 0; });
  TSlot& slot = slots[first];
  if (slot.got > 0) {
    first = (first + 1) % count;
    --filled;
    held = true;
  }
  return TBlock{slot.memory.get() + headroom, slot.got};
}

void TReadAhead::readBlocks() {
  std::unique_lock<std::mutex> guard(lock);
  for (;;) {
    // A slot is free when neither read nor held.
    roomMade.wait(guard, [this] {
      return stopping || (!finished && filled + (held ? 1 : 0) < count);
    });
    if (stopping) return;
    TSlot& slot = slots[(first + filled) % count];
    guard.unlock();
    const std::int64_t got =
        fileHandleRead(file, slot.memory.get() + headroom, size);
    guard.lock();
    slot.got = got;
    ++filled;
    finished = got <= 0;
    blockRead.notify_one();
  }
}
