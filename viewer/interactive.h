#pragma once

#include <functional>

#include "viewer/view_session.h"

// The viewer on the terminal: shows the topic the options choose (by name,
// by --context, else the first topic record) and runs until the user quits.
// Returns the exit status.
int runInteractive(TViewSession& session, const TViewOptions& options);

// Runs a loop of the viewer on the terminal: refuses standard input or
// output that is no terminal, takes the terminal's locale, and ends the
// program with the ending signal that stopped the loop. `browse` is told
// whether to use colours (--color, NO_COLOR); returns its exit status.
int runOnTerminal(const TViewOptions& options,
                  const std::function<int(bool colour)>& browse);
