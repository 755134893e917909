// Fuzz harness for the decompiler's promise: compiles the help source named
// on the command line as koru does; when koru takes it, decompiles the help
// file with its symbol file and compiles the result again, and aborts unless
// the decompiler succeeds and both compilations give the same help file and
// the same symbol file. A source koru refuses is skipped. Both compiles run
// in this process; built for AFL++, one process takes input after input
// (persistent mode).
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

// koru <source> <help> <symbols>, with the outputs written as files, as the
// decompiler reads them.
int compile(const std::string& source, const std::string& help,
            const std::string& symbols) {
  TCompileRequest request;
  request.sourceName = source;
  request.helpFileName = help;
  request.symbolFileName = symbols;
  return compileHelp(request).status;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

void roundTrip(const std::string& source) {
  const std::string help = source + ".HLP";
  const std::string symbols = source + ".H";
  if (compile(source, help, symbols) != 0) return;

  TDecompileOptions options;
  options.helpFile = help;
  options.symbolFile = symbols;
  options.output = source + ".back";
  options.force = true;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (runDecompile(options, quiet, stderr) != 0) std::abort();
  std::fclose(quiet);

  if (compile(options.output, help + "2", symbols + "2") != 0) std::abort();
  if (contents(help) != contents(help + "2")) std::abort();
  if (contents(symbols) != contents(symbols + "2")) std::abort();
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
