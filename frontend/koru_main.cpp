#include "frontend/command_line.h"

int main(int argc, char** argv) {
  return koruMain(argc, argv);
}
