#pragma once

#include <string>
#include <vector>

#include "helpfile/help_reader.h"

// The lines of a laid-out topic as an application shows them: line n at
// index n - 1, its text with each bound blank inside a cross reference
// turned back into a blank. Every other byte is as stored, 8-bit text in
// the help file's own encoding, so a byte 0xFF outside a reference stays.
std::vector<std::string> displayLines(const THelpLayout& layout);
