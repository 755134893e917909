#include "platform/ending_error.h"
#include "viewer/koru_view.h"

int main(int argc, char** argv) {
  return runToEnd([&] { return runKoruView({argv + 1, argv + argc}); });
}
