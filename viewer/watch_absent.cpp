#include "viewer/watch_mode.h"

// A build without a service that watches files has no live preview.
int runWatch(const TViewOptions&) {
  throw TUsageError("this build cannot watch files (--watch)");
}

int runHtmlWatch(const TViewOptions& options) {
  return runWatch(options);
}
