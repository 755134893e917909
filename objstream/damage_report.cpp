/*
 * Keeps one process-wide handler and calls it before the fatal report, which follows when no
 * handler is set or the handler returns.
 */
#include "objstream/damage_report.h"

#include <cstdio>
#include <utility>

#include "platform/process.h"

namespace {

TDamageHandler damageHandler = nullptr;

}  // namespace

void reportDamage(const char* condition, const char* unit, int line) {
  // Only a throw gets past the lines below.
  if (damageHandler != nullptr) damageHandler(condition, unit, line);
  std::fflush(stdout);
  std::fprintf(stderr, "Assertion failed: %s, file %s, line %d\n", condition,
               unit, line);
  std::fflush(stderr);
  abortProcess(3);
}

TDamageHandler setDamageHandler(TDamageHandler handler) {
  return std::exchange(damageHandler, handler);
}
