#pragma once

#include <string>

// Opens the source, the symbol file and the help file, compiles the source
// into them and closes them again. Returns the exit status of a complete run
// (0); errors end the process from inside.
int runCompilation(const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName);

// Refuses, through reportError, outputs that are the source or each other
// (another spelling, a link): writing one would garble the other. Files
// that do not exist yet cannot be told apart here.
void refuseSharedFiles(const std::string& sourceName,
                       const std::string& helpName,
                       const std::string& symbolName);
