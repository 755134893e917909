#include "frontend/diagnostics.h"

#include <cstdio>

#include "platform/process.h"

std::string helpFileName;
std::int32_t lineNumber = 0;

void emitMessage(std::string_view kind, std::string_view text) {
  std::string line;
  line.reserve(kind.size() + helpFileName.size() + text.size() + 24);
  line.append(kind).append(": ").append(helpFileName);
  if (lineNumber > 0)
    line.append("(").append(std::to_string(lineNumber)).append("): ");
  else
    line.append(" ");
  line.append(text).append("\n");
  std::fwrite(line.data(), 1, line.size(), stdout);
}

void reportError(std::string_view text) {
  emitMessage("Error", text);
  exitProcess(1);
}

void reportWarning(std::string_view text) {
  emitMessage("Warning", text);
}
