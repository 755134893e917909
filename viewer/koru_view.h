#pragma once

#include <string>
#include <vector>

// koru-view with the arguments (without the program name); returns the exit
// status: 0 done, 1 a file that cannot be used (or, for --check, has
// problems), 2 a usage error. Messages go to standard error.
int runKoruView(const std::vector<std::string>& args);
