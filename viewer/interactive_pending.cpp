// Stands in for the terminal viewer until it is built.

#include <cstdio>

#include "viewer/interactive.h"

int runInteractive(TViewSession&, const TViewOptions&) {
  std::fputs("koru-view: the terminal viewer is not built in; use --print\n",
             stderr);
  return 2;
}
