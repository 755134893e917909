// Primitive writes of the object streams on a memory buffer: the inline
// fast path into the put area and the block copy.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <sstream>
#include <string>

#include "objstream/object_writer.h"

namespace {

// Writes 64 KB per round, `width` bytes per call, over the same memory
// buffer, so that the rounds time the writes and not the buffer's growth;
// the bytes processed count every byte written.
template <class Write>
void writeRounds(benchmark::State& state, std::size_t width, Write write) {
  const int count = static_cast<int>(65536 / width);
  std::stringbuf bytes(std::string(65536 + 64, '\0'),
                       std::ios_base::in | std::ios_base::out);
  TObjWriter writer(&bytes);
  for (auto _ : state) {
    writer.seekPut(0);
    for (int i = 0; i < count; ++i) write(writer, i);
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * count *
                          static_cast<std::int64_t>(width));
}

void BM_PutByte(benchmark::State& state) {
  writeRounds(state, 1, [](TObjWriter& w, int i) {
    w.putByte(static_cast<std::uint8_t>(i));
  });
}
BENCHMARK(BM_PutByte);

void BM_Put16(benchmark::State& state) {
  writeRounds(state, 2, [](TObjWriter& w, int i) {
    w.put16(static_cast<std::uint16_t>(i));
  });
}
BENCHMARK(BM_Put16);

void BM_Put32(benchmark::State& state) {
  writeRounds(state, 4, [](TObjWriter& w, int i) {
    w.put32(static_cast<std::uint32_t>(i) * 2654435761u);
  });
}
BENCHMARK(BM_Put32);

// Blocks of a paragraph's typical sizes.
void BM_PutBlock(benchmark::State& state) {
  const std::string text(static_cast<std::size_t>(state.range(0)), 'x');
  writeRounds(state, text.size(), [&text](TObjWriter& w, int) {
    w.putBlock(text.data(), text.size());
  });
}
BENCHMARK(BM_PutBlock)->Arg(16)->Arg(400)->Arg(4000);

}  // namespace
