#pragma once

#include <string>

// Returns when nothing of that name exists or when the user answers "y" or
// "Y" to the question on standard error; any other key, or the end of
// standard input, ends the process with exit status 1.
void askOverwrite(const std::string& name);
