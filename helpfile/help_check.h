#pragma once

// Checking a help file without trusting it: every problem it has, each with
// the file offset at which it shows, as one-line messages that koru-view
// and the decompiler share.
//
// Errors are damage: no signature, a wrong length field or index position,
// a truncated or damaged record, a record of the wrong class, counts that
// run past the data, index entries that point at no topic record, links
// whose text lies outside their topic's text. Warnings are findings in
// files koru writes as they are: links to names never defined or to
// contexts without a topic, topics no index entry reaches, and names of
// the symbol file whose numbers have no topic.

#include <cstdint>
#include <string>
#include <vector>

#include "helpfile/symbol_file.h"

enum class TFindingKind { error, warning };

struct TCheckFinding {
  TFindingKind kind = TFindingKind::error;
  std::int64_t offset = -1;  // in the help file (or -1)
  std::string text;
};

struct THelpCheckReport {
  std::string file;
  std::vector<TCheckFinding> findings;  // errors and warnings, as found
  int topics = 0;                       // topic records read
  int contexts = 0;                     // index entries that lead to a topic
  int links = 0;                        // links in the topics read
  std::int64_t size = 0;

  int errorCount() const;
  int warningCount() const;
  // "<file>: offset <n>: error: <text>" (without "offset <n>: " when the
  // finding has none); "warning" for warnings.
  std::string message(const TCheckFinding& finding) const;
  // The last line: "<file>: <t> topics, <c> contexts, <l> links, <n>
  // bytes", with "; <w> warnings" when there are any, or "<file>: <e>
  // errors, <w> warnings" for a damaged file.
  std::string summary() const;
};

// Checks the help file; the symbol file, when given, is checked against it.
THelpCheckReport checkHelpFile(const std::string& path,
                               const TSymbolFile* symbols);
