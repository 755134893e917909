#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"
#include "helpfile/topic_titles.h"

// A help source compiled in this process for the live preview: the help
// file and its symbol file in memory, open for the viewer's modes.
class TPreviewHelp {
 public:
  // Opens what a compile made; the names stand for the files in messages.
  TPreviewHelp(const std::string& helpName, const std::string& helpFile,
               const std::string& symbolName, std::string_view symbolFile,
               TCharacterCount count);
  TPreviewHelp(const TPreviewHelp&) = delete;
  TPreviewHelp& operator=(const TPreviewHelp&) = delete;

  THelpReader& reader() { return *reader_; }
  const TSymbolFile& symbols() const { return symbols_; }
  const THelpTitles& titles() const { return titles_; }

 private:
  std::unique_ptr<THelpReader> reader_;
  TSymbolFile symbols_;
  THelpTitles titles_;
};

// One compile of the source: the help it made, or none after an error, and
// every message a check of it gives, each a line as editors read them
// ("SOURCE:LINE:COLUMN: error: TEXT"), its notes on lines of their own.
struct TPreviewBuild {
  std::unique_ptr<TPreviewHelp> help;
  std::vector<std::string> messages;
  int errors = 0;
  int warnings = 0;
};

// Compiles the source into memory; `count` tells the titles how many
// characters the help file's bytes show as.
TPreviewBuild buildPreview(const std::string& source, TCharacterCount count);
