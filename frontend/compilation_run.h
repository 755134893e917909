#pragma once

#include <string>

#include "frontend/diagnostics.h"
#include "translate/symbol_writer.h"

// Compiles the source into the help file and the symbol file, printing each
// message in the style as it comes. Returns the exit status: 0 for a
// complete run, 1 after an error; the libraries' ending errors (3, 211)
// are thrown on.
int runCompilation(const TMessageStyle& style, TSymbolStyle symbolForm,
                   const std::string& sourceName, const std::string& helpName,
                   const std::string& symbolName);

// Checks the source (see checkHelp), printing each message in the style as
// it comes and then the count of errors and warnings. Returns the exit
// status: 1 when there was an error, else 0.
int runCheck(const TMessageStyle& style, TSymbolStyle symbolForm,
             int errorLimit, const std::string& sourceName,
             const std::string& helpName, const std::string& symbolName);
