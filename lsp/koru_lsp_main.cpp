/*
 * Runs the language server on the standard streams. Arguments are taken in order, and the first
 * that asks for the version or the help, or is unknown, ends the program with 0, 0 or 2. Otherwise
 * the server loop gets one function that reads from standard input and one that writes to standard
 * output, and its result becomes the exit status.
 */
#include <cstdio>
#include <cstring>
#include <string_view>

#include "koru_version.h"
#include "lsp/server_loop.h"
#include "platform/program_start.h"
#include "util/control_escape.h"

namespace {

constexpr char usage[] =
    "Usage: koru-lsp [--stdio]\n"
    "The language server for koru's help sources: it speaks the Language\n"
    "Server Protocol on standard input and output until the client ends it.\n"
    "\n"
    "Options:\n"
    "  --stdio    speak on standard input and output (as without options)\n"
    "  --help     show this text and exit\n"
    "  --version  show the version and exit\n";

}  // namespace

int main(int argc, char** argv) {
  argv = startProgram(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--stdio") continue;
    if (argument == "--version") {
      std::printf("koru-lsp %s\n", koruVersion);
      return 0;
    }
    if (argument == "--help") {
      std::fputs(usage, stdout);
      return 0;
    }
    // Control characters are escaped so that an argument cannot drive the terminal.
    std::fprintf(stderr, "koru-lsp: unknown argument %s\n%s",
                 escapeControls(argument, TStrayC1::escaped).c_str(), usage);
    return 2;
  }
  return runLanguageServer(
      [](char* data, std::size_t size) {
        return std::fread(data, 1, size, stdin);
      },
      [](std::string_view bytes) {
        // Without the flush an answer could stay in the buffer of a piped stdout while the client
        // waits for it.
        std::fwrite(bytes.data(), 1, bytes.size(), stdout);
        std::fflush(stdout);
      });
}
