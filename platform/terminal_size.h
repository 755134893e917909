#pragma once

// The number of columns of the terminal on the file descriptor, or 0 when
// it is not a terminal or does not tell.
int terminalColumns(int fd);
