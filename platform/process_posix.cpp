/*
 * Ends the process through the standard library; neither way destroys the callers' local objects.
 */
#include "platform/process.h"

#include <cstdlib>

void exitProcess(int status) {
  std::exit(status);
}

void abortProcess(int status) {
  std::_Exit(status);
}
