/*
 * Passes the arguments to koruMain and returns runToEnd's result as exit status.
 */
#include "frontend/program_flow.h"
#include "platform/ending_error.h"

int main(int argc, char** argv) {
  return runToEnd([&] { return koruMain(argc, argv); });
}
