// Fuzz harness for the whole compiler: compiles the help source named on the
// command line, exactly as `koru <source> <source>.HLP` would, after removing
// the outputs of the previous run so that no overwrite prompt stops it.
//
//   compile_fuzz <source>
//
// Each run is a process of its own, so the compiler's own ways of ending
// (errors, damaged streams) stay exactly as shipped.

#include <unistd.h>

#include <string>

#include "frontend/program_flow.h"
#include "platform/ending_error.h"

namespace {

int fuzzOne(int argc, char** argv) {
  if (argc < 2) return 2;
  std::string source = argv[1];
  std::string help = source + ".HLP";
  std::string symbols = source + ".H";
  unlink(help.c_str());
  unlink(symbols.c_str());
  char program[] = "koru";
  char* args[] = {program, argv[1], help.data(), nullptr};
  return koruMain(3, args);
}

}  // namespace

int main(int argc, char** argv) {
  return runToEnd([&] { return fuzzOne(argc, argv); });
}
