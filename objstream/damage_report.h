#pragma once

// The one report of damaged data: when a consistency check of data read
// from a stream fails, the damage handler is called first, if one is
// installed; a handler that throws leaves the read that met the damage.
// Otherwise one line on standard error names the condition, the unit that
// checked it and the line of the check
//   Assertion failed: <condition>, file <unit>, line <n>
// and the process ends at once with status 3. Standard output is flushed
// first, so that what the user was shown is not lost.
[[noreturn]] void reportDamage(const char* condition, const char* unit,
                               int line);

using TDamageHandler = void (*)(const char* condition, const char* unit,
                                int line);

// Installs the process-wide damage handler (null for none) and returns the
// one installed before.
TDamageHandler setDamageHandler(TDamageHandler handler);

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
