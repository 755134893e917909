/*
 * Hands the arguments back untouched, as they are bytes already.
 */
#include "platform/program_start.h"

char** startProgram(int, char** argv) {
  return argv;
}
