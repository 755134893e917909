// Fuzz harness for the whole compiler: compiles the help source named on the
// command line as `koru <source> <source>.HLP` compiles it, in this process,
// into outputs in memory. Exits with the compile's status (0, or 1 for an
// error in the source). Built for AFL++, one process compiles input after
// input (persistent mode), as nothing of a compile stays for the next.
//
//   compile_fuzz <source>

#include <string>

#include "translate/compile_help.h"

namespace {

int compile(const char* source) {
  TCompileRequest request;
  request.sourceName = source;
  request.helpFileName = request.sourceName + ".HLP";
  request.symbolFileName = request.sourceName + ".H";
  request.helpFileInMemory = true;
  request.symbolFileInMemory = true;
  return compileHelp(request).status;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  int status = 0;
#ifdef __AFL_LOOP
// The fuzzer's loop macro is C with GNU extensions.
#pragma clang diagnostic ignored "-Wold-style-cast"
#pragma clang diagnostic ignored "-Wgnu-statement-expression"
  while (__AFL_LOOP(10000)) status = compile(argv[1]);
#else
  status = compile(argv[1]);
#endif
  return status;
}
