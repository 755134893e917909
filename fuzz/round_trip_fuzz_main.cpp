// Fuzz harness for the decompiler's promise: compiles the help source named
// on the command line as koru does; when koru takes it, decompiles the help
// file with its symbol file and compiles the result again, and aborts unless
// the decompiler succeeds and both compilations give the same help file and
// the same symbol file. A source koru refuses is skipped. Both compiles run
// in this process, into memory; built for AFL++, one process takes input
// after input (persistent mode).
//
//   round_trip_fuzz <source>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "decompile/decompile_run.h"
#include "platform/ending_error.h"
#include "translate/compile_help.h"

namespace {

// koru on the source's bytes, into memory; the names are those of the files
// koru would write, which the messages and the symbol file show.
TCompileResult compile(std::string_view bytes, const std::string& source) {
  TCompileRequest request;
  request.sourceName = source;
  request.sourceBytes = bytes;
  request.helpFileName = source + ".HLP";
  request.symbolFileName = source + ".H";
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  return compileHelp(request);
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void write(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (!out.write(bytes.data(), static_cast<std::streamsize>(bytes.size())))
    std::abort();
}

// The decompiled source, written to memory as koru-decompile writes it to
// standard output.
std::string decompile(const TDecompileOptions& options) {
  char* bytes = nullptr;
  std::size_t size = 0;
  std::FILE* out = open_memstream(&bytes, &size);
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (out == nullptr || quiet == nullptr) std::abort();
  if (runDecompile(options, out, quiet) != 0) std::abort();
  std::fclose(quiet);
  std::fclose(out);
  std::string source(bytes, size);
  std::free(bytes);
  return source;
}

void roundTrip(const std::string& source) {
  const TCompileResult first = compile(contents(source), source);
  if (first.status != 0) return;
  // The decompiler reads files.
  TDecompileOptions options;
  options.helpFile = source + ".HLP";
  options.symbolFile = source + ".H";
  write(options.helpFile, first.helpFile);
  write(options.symbolFile, first.symbolFile);
  const TCompileResult second = compile(decompile(options), source);
  if (second.status != 0 || second.helpFile != first.helpFile ||
      second.symbolFile != first.symbolFile)
    std::abort();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  // The decompiler's reading ends as the programs end on the libraries'
  // errors.
  return runToEnd([&] {
#ifdef __AFL_LOOP
// The fuzzer's loop macro is C with GNU extensions.
#pragma clang diagnostic ignored "-Wold-style-cast"
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
    while (__AFL_LOOP(10000)) roundTrip(argv[1]);
#else
    roundTrip(argv[1]);
#endif
    return 0;
  });
}
