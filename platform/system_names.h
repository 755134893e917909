#pragma once

#include <string>

// The name with the extension of its last part (from its last ".", unless
// that begins the part) replaced, or added where it has none, by the rules
// of the system's names; the extension includes its dot.
std::string withSystemExtension(const std::string& name,
                                const std::string& extension);
