#pragma once

#include <string>

// True when a file, directory or other entry of that name exists. Only
// looks: nothing is opened. A symbolic link counts even when it leads
// nowhere, since writing through it would still create a file.
bool pathExists(const std::string& name);
