#pragma once

#include "viewer/view_options.h"

// --check: every problem of the file on standard output, one line each,
// then a summary line. Returns the exit status: 1 for damage, and with
// --strict for warnings too.
int runCheck(const TViewOptions& options);
