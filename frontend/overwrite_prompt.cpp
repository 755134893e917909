#include "frontend/overwrite_prompt.h"

#include <cstdio>

#include "platform/console.h"
#include "platform/file_system.h"
#include "platform/process.h"
#include "util/control_escape.h"

void askOverwrite(const std::string& name) {
  if (!pathExists(name)) return;
  // The banner comes first on the screen even when standard output is a
  // pipe.
  std::fflush(stdout);
  std::fputs("File already exists: ", stderr);
  std::fputs(escapeControls(name).c_str(), stderr);
  std::fputs(".  Overwrite? (y/n) ", stderr);
  const int key = readKeystroke();
  // A control key or the first byte of a longer key would garble the
  // terminal; at the end of input there is no key to show either.
  if (key >= ' ' && key <= '~') std::fputc(key, stderr);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  if (key == 'y' || key == 'Y') return;
  exitProcess(1);
}
