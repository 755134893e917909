#pragma once

#include "viewer/view_session.h"

// --dump: the file's structure on standard output, as text or JSON.
// Returns the exit status.
int runDump(TViewSession& session, const TViewOptions& options);
