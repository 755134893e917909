#include "objstream/damage_report.h"

#include <cstdio>

#include "platform/process.h"

void reportDamage(const char* condition, const char* unit, int line) {
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition,
               unit, line);
  std::fflush(stderr);
  abortProcess(3);
}
