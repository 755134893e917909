#include "platform/console.h"

#include <conio.h>
#include <io.h>
#include <windows.h>

namespace {

bool inputIsConsole() {
  DWORD mode = 0;
  return GetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), &mode) != 0;
}

// A byte read, or noKeystroke at end of input or on a read error.
int readByte() {
  unsigned char byte = 0;
  return _read(0, &byte, 1) == 1 ? byte : noKeystroke;
}

}  // namespace

// The console gives the key at once, without echo; an extended key comes as
// 0 or 0xE0 first, and only that first byte is used. The console's modes
// are its own again when the call returns, and Ctrl+C arrives as a key.
int readKeystroke() {
  if (!inputIsConsole()) return readByte();
  return _getch();
}
