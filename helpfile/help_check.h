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
#include <functional>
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
  // Findings handed to a listener instead of kept in findings.
  int passedErrors = 0;
  int passedWarnings = 0;
  int topics = 0;      // topic records read
  int contexts = 0;    // index entries that lead to a topic
  int links = 0;       // links in the topics read
  long unreached = 0;  // topic records read that no index entry reaches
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

// Receives each finding of a check as it is made.
using TCheckListener = std::function<void(const TCheckFinding&)>;

// What a check looks for: every finding, or the errors alone, which spares
// the further passes over the records that only find warnings.
enum class TCheckScope { everything, errorsOnly };

// Checks as checkHelpFile does, handing each finding to the listener as it
// is made, in the same order, instead of keeping it: what the check keeps
// does not grow with the findings or the records (links and unreached
// topics are found again in further passes over the records). The report
// has no findings; passedErrors and passedWarnings count them.
THelpCheckReport checkHelpFile(const std::string& path,
                               const TSymbolFile* symbols,
                               const TCheckListener& listener,
                               TCheckScope scope = TCheckScope::everything);
