#pragma once

// A consistency check of help data read from a stream: when the condition
// does not hold, one report on standard error names it, the unit and the
// line ("Assertion failed: <condition>, file <unit>, line <n>"), and the
// process ends at once with status 3.
// Callers pass __LINE__.
void checkHelpData(bool holds, const char* condition, const char* unit,
                   int line);
