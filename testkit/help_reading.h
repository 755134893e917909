#pragma once

// One string for all a reader sees of a help file, to compare reads by:
// every topic laid out at a small width with its references, or "error: "
// and the reader's message. Header only, for the tests that link the
// reading library.

#include <string>

#include "helpfile/help_reader.h"

namespace testkit {

inline std::string readEverything(const std::string& path) {
  try {
    THelpReader reader(path);
    std::string seen;
    for (int context : reader.contexts()) {
      const auto topic = reader.fetchTopic(context);
      const THelpLayout layout(*topic, 12);
      for (const THelpLine& line : layout.lines())
        seen.append(line.text).append("|");
      for (const THelpReference& ref : layout.references())
        seen += std::to_string(ref.line) + ":" + std::to_string(ref.column) +
                ">" + std::to_string(ref.target) + " ";
      seen += "\n";
    }
    return seen;
  } catch (const THelpError& error) {
    return std::string("error: ") + error.what();
  }
}

}  // namespace testkit
