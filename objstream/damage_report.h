#pragma once

#include <string>

#include "platform/ending_error.h"

// Damaged data: a consistency check of data read from a stream failed. The
// read that met it is left. A program ends on it at once, with status 3,
// after one line on standard error that names the condition, the unit
// that checked it and the line of the check:
//   Assertion failed: <condition>, file <unit>, line <n>
class TDataDamage : public TEndingError {
 public:
  // The texts are copied.
  TDataDamage(const char* condition, const char* unit, int line);

  const std::string& condition() const { return failed; }
  const std::string& unit() const { return checker; }
  int line() const { return checkLine; }

 private:
  std::string failed;
  std::string checker;
  int checkLine;
};

// Throws the damage found by the check.
[[noreturn]] void reportDamage(const char* condition, const char* unit,
                               int line);

// The checks of one unit, which give the unit's name once:
//   constexpr TDataCheck check("help_store");
//   check(count <= limit, "count within the limit");
class TDataCheck {
 public:
  constexpr explicit TDataCheck(const char* unitName) : unit(unitName) {}

  // Reports the condition as damage unless it holds. The line is the
  // caller's (a builtin of both compilers this code is built with; the
  // library's source_location is not available everywhere).
  void operator()(bool holds, const char* condition,
                  int line = __builtin_LINE()) const {
    if (!holds) reportDamage(condition, unit, line);
  }

  const char* unit;
};

// The checks of the object streams, which report as one unit.
inline constexpr TDataCheck checkStream("tobjstrm");
