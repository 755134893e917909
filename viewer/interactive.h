#pragma once

#include "viewer/view_session.h"

// The viewer on the terminal: shows the topic the options choose (by name,
// by --context, else the first topic record) and runs until the user quits.
// Returns the exit status.
int runInteractive(TViewSession& session, const TViewOptions& options);
