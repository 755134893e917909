/*
 * Turns a failed check into an exception that carries its condition, unit and line, and builds the
 * message from them.
 */
#include "objstream/damage_report.h"

namespace {

std::string reportLine(const char* condition, const char* unit, int line) {
  return std::string("Assertion failed: ") + condition + ", file " + unit +
         ", line " + std::to_string(line);
}

}  // namespace

// The report ends in a line break for standard error; the what() text goes without.
TDataDamage::TDataDamage(const char* condition, const char* unit, int line)
    : TEndingError(3, true, reportLine(condition, unit, line) + "\n",
                   reportLine(condition, unit, line)),
      failed(condition),
      checker(unit),
      checkLine(line) {}

void reportDamage(const char* condition, const char* unit, int line) {
  throw TDataDamage(condition, unit, line);
}
