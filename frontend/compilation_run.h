#pragma once

#include <string>

#include "frontend/diagnostics.h"
#include "translate/symbol_writer.h"

// Compiles the source into the help file and the symbol file, printing each
// message in the style as it comes. Returns the exit status of a complete
// run (0); a run that fails ends the process with its status.
int runCompilation(const TMessageStyle& style, TSymbolStyle symbolForm,
                   const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName);
