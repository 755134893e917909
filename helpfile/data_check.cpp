#include "helpfile/data_check.h"

#include <cstdio>

#include "platform/process.h"

void checkHelpData(bool holds, const char* condition, const char* unit,
                   int line) {
  if (holds) return;
  // What the user was already shown is not lost.
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition,
               unit, line);
  std::fflush(stderr);
  abortProcess(3);
}
