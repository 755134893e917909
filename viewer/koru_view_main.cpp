/*
 * Runs koru-view inside runToEnd, passing it the arguments without the program name.
 */
#include "platform/ending_error.h"
#include "platform/program_start.h"
#include "viewer/koru_view.h"

int main(int argc, char** argv) {
  argv = startProgram(argc, argv);
  return runToEnd([&] { return runKoruView({argv + 1, argv + argc}); });
}
