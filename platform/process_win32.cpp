#include "platform/process.h"

#include <process.h>
#include <windows.h>

#include <cstdio>

// The process ends by terminating itself rather than through ExitProcess,
// which under Wine lets a thread still starting write "wine client error"
// to standard error as the process goes.

void exitProcess(int status) {
  // Exit handlers and static destructors run and every stream is flushed,
  // as exit would.
  std::fflush(nullptr);
  _cexit();
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  _exit(status);
}

void abortProcess(int status) {
  TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
  _exit(status);
}
