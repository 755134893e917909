/*
 * Finds a terminal's width by asking the Windows console behind a file descriptor.
 */
#include "platform/terminal_size.h"

#include <io.h>
#include <windows.h>

int terminalColumns(int fd) {
  const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (handle == INVALID_HANDLE_VALUE ||
      GetConsoleScreenBufferInfo(handle, &info) == 0)
    return 0;
  // Both edges belong to the window: 0 to 79 is 80 columns.
  return info.srWindow.Right - info.srWindow.Left + 1;
}
