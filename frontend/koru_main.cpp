/*
 * Passes the command line to koruMain, whose result becomes the exit status.
 */
#include "frontend/program_flow.h"

int main(int argc, char** argv) {
  return koruMain(argc, argv);
}
