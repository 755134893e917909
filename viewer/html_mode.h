#pragma once

#include "viewer/view_options.h"

// --html: the help file as a static web site in options.outDir. A damaged
// file is reported with --check's messages, on standard error, and nothing
// is written. Returns the exit status (0, or 1 for a damaged file); throws
// THtmlExportError when the site cannot be written.
int runHtml(const TViewOptions& options);
