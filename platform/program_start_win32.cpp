#include "platform/program_start.h"

#include <windows.h>
// After windows.h, which it needs.
#include <fcntl.h>
#include <io.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "platform/system_win32.h"

namespace {

std::vector<std::string> arguments;
std::vector<char*> argumentVector;

}  // namespace

char** startProgram(int argc, char** argv) {
  for (int stream : {0, 1, 2}) _setmode(stream, _O_BINARY);
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  // The runtime's own reading of the command line stands when the system's
  // cannot be had.
  if (wide == nullptr || count != argc) {
    if (wide != nullptr) LocalFree(wide);
    return argv;
  }
  for (int i = 0; i < count; ++i) arguments.push_back(utf8Text(wide[i]));
  LocalFree(wide);
  for (std::string& argument : arguments)
    argumentVector.push_back(argument.data());
  argumentVector.push_back(nullptr);
  return argumentVector.data();
}
