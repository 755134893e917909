#include "frontend/compilation_run.h"

// Stands in until the translation exists.
int runCompilation(const std::string&, const std::string&, const std::string&) {
  return 0;
}
