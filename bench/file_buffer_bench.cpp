// Writing a help file's worth of output through the file buffer: the
// system's writes made in turn against handed to the writer thread.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "objstream/file_buffer.h"

namespace {

// Writes 16 MB in pieces of 4000 bytes to a fresh file per round, the
// buffer writing in the background when the argument is 1.
void BM_FileBufferWrite(benchmark::State& state) {
  const std::string path =
      (std::filesystem::temp_directory_path() /
       ("koru-file-buffer-bench-" + std::to_string(getpid())))
          .string();
  const std::string piece(4000, 'x');
  constexpr int pieces = 4000;
  for (auto _ : state) {
    TFileBuffer buffer;
    buffer.open(path.c_str(), omOut, defaultProtection);
    if (state.range(0) == 1) buffer.writeInBackground();
    for (int i = 0; i < pieces; ++i)
      buffer.sputn(piece.data(), static_cast<std::streamsize>(piece.size()));
    buffer.close();
  }
  std::filesystem::remove(path);
  state.SetBytesProcessed(state.iterations() * pieces *
                          static_cast<std::int64_t>(piece.size()));
}
BENCHMARK(BM_FileBufferWrite)->Arg(0)->Arg(1)->UseRealTime();

}  // namespace
