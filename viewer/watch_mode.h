#pragma once

#include "viewer/view_options.h"

// --watch: the help source in options.helpFile compiled in this process and
// shown as the viewer shows a help file, compiled again whenever the file
// is saved. The viewer stays on the topic and at the place it showed; a
// source with errors leaves the last good help on the screen, with the
// number of messages in the status line and `d` listing them. Returns the
// exit status: 1 when the first compile already fails (its messages go to
// standard error).
int runWatch(const TViewOptions& options);

// --html OUTDIR --watch: the site written again on each save, its pages
// reloading themselves in the browser; runs until interrupted.
int runHtmlWatch(const TViewOptions& options);
