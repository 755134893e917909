#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "helpfile/help_reader.h"

// The help file of a source's last compile that succeeded, read as an
// application reads it, for what the editor shows of a topic.
class TCompiledHelp {
 public:
  // Throws THelpError when the bytes are no help file.
  explicit TCompiledHelp(const std::string& helpFile);

  // The first lines of the topic as the viewer lays it out at the width,
  // each reference in "[" and "]", as bytes of the source's encoding; empty
  // when no topic has the context.
  std::vector<std::string> preview(int context, int width, int lines);
  // The title the topic's text gives, or none.
  std::optional<std::string> title(int context);

 private:
  std::unique_ptr<THelpReader> reader_;
  // Titles by context, read on first use.
  std::optional<std::unordered_map<int, std::string>> titles_;
};
