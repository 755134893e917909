#include <cstdio>

int main() {
  std::fputs("Help Compiler  Version 1.0\n", stdout);
  return 1;
}
