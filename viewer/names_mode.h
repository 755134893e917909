#pragma once

#include "viewer/view_session.h"

// --complete-names: the topic names of the help file, one a line, for the
// shell completion of the TOPIC argument. Names a shell could not take as a
// word (with blanks or controls) are left out; without a symbol file there
// are none. Returns the exit status.
int runNames(const TViewSession& session);
