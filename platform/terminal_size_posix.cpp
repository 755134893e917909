/*
 * Asks the terminal driver for the window's width; a reported width of 0 passes through as
 * unknown.
 */
#include "platform/terminal_size.h"

#include <sys/ioctl.h>
#include <unistd.h>

int terminalColumns(int fd) {
  if (isatty(fd) == 0) return 0;
  winsize size{};
  if (ioctl(fd, TIOCGWINSZ, &size) != 0) return 0;
  return size.ws_col;
}
