/*
 * Passes the arguments after the program name to runKoruView and returns its status.
 */
#include "viewer/koru_view.h"

int main(int argc, char** argv) {
  return runKoruView({argv + 1, argv + argc});
}
