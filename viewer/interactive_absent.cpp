#include "viewer/interactive.h"

// A build without a terminal library has every mode but the viewer.
int runInteractive(TViewSession&, const TViewOptions&) {
  throw TUsageError(
      "this build has no viewer on the terminal (--print writes the text)");
}
