#pragma once

#include <string>
#include <vector>

#include "frontend/diagnostics.h"

// The messages of a run as one JSON document, in the style's form:
//   json   {"tool", "version", "diagnostics": [{"severity", "code", "name",
//          "message", "file", "line", "column", "endColumn", "notes",
//          "suggestions"}], "errors", "warnings"}
//   sarif  SARIF 2.1.0: one run of the tool koru, its rules the codes of
//          the messages it holds, a result for each message
// Places count physical lines and byte columns from 1; a place covers the
// byte it points at (endColumn is one past it), and a message without one
// has no file, line or location. Texts are bytes of the source: controls
// are escaped as in every message (see escapeControls), and a text that is
// not valid UTF-8 has U+FFFD for each bad byte, with its bytes in hex beside
// it ("messageHex", "fileHex").
std::string diagnosticsDocument(const TMessageStyle& style,
                                const std::vector<TDiagnostic>& messages);
