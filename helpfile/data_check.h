#pragma once

#include <source_location>

// A consistency check of help data read from a stream: when the condition
// does not hold, one report on standard error names it, the unit and the
// line ("Assertion failed: <condition>, file <unit>, line <n>"), and the
// process ends at once with status 3.
void checkHelpData(
    bool holds, const char* condition, const char* unit,
    std::source_location where = std::source_location::current());
