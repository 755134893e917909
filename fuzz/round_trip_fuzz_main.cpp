// Fuzz harness for the decompiler's promise: compiles the help source named
// on the command line as koru does; when koru takes it, decompiles the help
// file with its symbol file and compiles the result again, and aborts unless
// the decompiler succeeds and both compilations give the same help file and
// the same symbol file. A source koru refuses is skipped.
//
//   round_trip_fuzz <source>
//
// koru ends its run with an exit on every error and keeps its state in the
// process, so the first compilation runs in a child process; the second runs
// in this one, where an exit before it returns is a finding.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "decompile/decompile_run.h"
#include "frontend/program_flow.h"
#include "platform/ending_error.h"

namespace {

bool secondCompilationRunning = false;

void refuseExitDuringSecondCompilation() {
  if (secondCompilationRunning) std::abort();
}

// koru <source> <help> <symbols>, with no output and no prompt.
int compile(std::string source, std::string help, std::string symbols) {
  unlink(help.c_str());
  unlink(symbols.c_str());
  const int quiet = open("/dev/null", O_RDWR);
  dup2(quiet, 0);
  dup2(quiet, 1);
  close(quiet);
  char program[] = "koru";
  char* args[] = {program, source.data(), help.data(), symbols.data(), nullptr};
  return koruMain(4, args);
}

// The compilation in a child process; true when it ends with 0.
bool compileApart(const std::string& source, const std::string& help,
                  const std::string& symbols) {
  const pid_t child = fork();
  if (child < 0) std::abort();
  if (child == 0) std::exit(compile(source, help, symbols));
  int status = 0;
  if (waitpid(child, &status, 0) != child) std::abort();
  if (WIFSIGNALED(status)) std::abort();  // the compiler's own finding
  return WEXITSTATUS(status) == 0;
}

std::string contents(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

int fuzzOne(int argc, char** argv) {
  if (argc < 2) return 2;
  const std::string source = argv[1];
  const std::string help = source + ".HLP";
  const std::string symbols = source + ".H";
  if (!compileApart(source, help, symbols)) return 0;

  TDecompileOptions options;
  options.helpFile = help;
  options.symbolFile = symbols;
  options.output = source + ".back";
  options.force = true;
  std::FILE* quiet = std::fopen("/dev/null", "w");
  if (runDecompile(options, quiet, stderr) != 0) std::abort();
  std::fclose(quiet);

  std::atexit(refuseExitDuringSecondCompilation);
  secondCompilationRunning = true;
  if (compile(options.output, help + "2", symbols + "2") != 0) std::abort();
  secondCompilationRunning = false;
  if (contents(help) != contents(help + "2")) std::abort();
  if (contents(symbols) != contents(symbols + "2")) std::abort();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  return runToEnd([&] { return fuzzOne(argc, argv); });
}
