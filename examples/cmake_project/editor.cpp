// Asks for help by topic name: the constants come from the header that the
// build compiled out of editor.txt.
#include <cstdio>
#include <initializer_list>

#include "editor.h"

namespace {

const char* titleOf(int context) {
  switch (context) {
    case hcEditor:
      return "The editor";
    case hcSaving:
      return "Saving";
    default:
      return nullptr;
  }
}

}  // namespace

int main() {
  std::FILE* help = std::fopen(HELP_FILE, "rb");
  if (help == nullptr) {
    std::fprintf(stderr, "no help file %s\n", HELP_FILE);
    return 1;
  }
  std::fclose(help);
  for (const int context : {hcEditor, hcSaving})
    std::printf("%d %s\n", context, titleOf(context));
  return 0;
}
