#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "translate/context_numbers.h"
#include "translate/diagnostics.h"
#include "translate/name_places.h"
#include "translate/symbol_writer.h"
#include "translate/topic_draft.h"

class TFileBuffer;
class TNameScan;

// How a compile writes its messages and its symbol file.
struct TCompileSettings {
  std::string helpFileName;    // named in the classic form's messages
  std::string symbolFileName;  // the c form's include guard comes from it
  TSymbolStyle symbolForm = TSymbolStyle::constList;
  TDiagnosticsForm diagnosticsForm = TDiagnosticsForm::classic;
  // Gets each message as it is made; without it they are kept in
  // TCompilation::diagnostics.
  std::function<void(const TDiagnostic&)> onDiagnostic;
  // The name table is left to the end of the process instead of freed
  // entry by entry: a program that ends once the compile is done spares
  // that time.
  bool keepNamesToTheEnd = false;
  // A check: errors are reported and the compile goes on where a fresh
  // start is sound (see TAfterError), until errorLimit errors (0 for no
  // limit).
  bool recover = false;
  int errorLimit = 100;
};

// Ends a check that reached its error limit.
struct TErrorLimitReached {};

// The state of one compile. While it lives it is this thread's compile:
// the state the routines share by name (lineBuffer, linePending,
// lineNumber, helpFileName, contextCounter, paraText, paraLength,
// linkNotes, theNameTable) is this thread's own, set up afresh when it is
// made and emptied when it goes, so that nothing passes from one compile
// to the next and compiles on different threads do not meet. A thread runs
// one compile at a time; the threads a compile starts for its files and
// its name scan touch none of this. The shared state is declared
// constinit where it can be, so that an access needs no check that the
// thread's copy was set up, which the hot paths would pay for every time.
class TCompilation {
 public:
  explicit TCompilation(TCompileSettings aSettings = {});
  ~TCompilation();
  TCompilation(const TCompilation&) = delete;
  TCompilation& operator=(const TCompilation&) = delete;

  // Hands the message on. A refused write of the help file is told first,
  // and ends the compile: it came before anything done after it.
  void report(TDiagnostic diagnostic);
  // The help file's buffer, whose background writes report settles; null
  // once the file is done with.
  void watchHelpFile(TFileBuffer* buffer) { helpFile = buffer; }
  // Waits for the help file's background writes; a refused one ends the
  // compile (see helpFileRefused).
  void settleHelpFile();
  // A write of the help file that the system refused, handed over while
  // line `counter` was being compiled: ends the compile with "File ...
  // cannot be written.", or, while deferring, keeps the first such refusal
  // for stopIfRefused.
  void helpFileRefused(std::int32_t counter);
  // While the compile is ending another way, refusals are kept instead of
  // ending it at once.
  void deferRefusals() { deferring = true; }
  // Ends the compile with the refusal kept while deferring, if any.
  void stopIfRefused();

  // A check takes the error and goes on: reports it and counts it, and
  // ends the check with TErrorLimitReached at the limit.
  void recoverFrom(TDiagnostic error);
  // Whether the places that notes point at are kept: for the forms that
  // show notes, and for a check, which shows its suggestions.
  bool keepsPlaces() const {
    return settings.recover ||
           settings.diagnosticsForm != TDiagnosticsForm::classic;
  }

  const TCompileSettings settings;
  std::vector<TDiagnostic> diagnostics;
  std::int32_t errors = 0;
  std::int32_t warnings = 0;
  // In a check: the header line of the topic being compiled, and the
  // names of the topics an error skipped, which later references do not
  // report as unresolved again.
  std::string topicHeader;
  std::unordered_set<std::string> skippedNames;
  // The names that suggestions for unresolved ones may still be sought
  // among (see suggestedName).
  std::int64_t suggestionComparisons = 20'000'000;

  // Where the text in the line buffer lies in the source: its physical line
  // (from 1; 0 before the first read) and the byte column at which it starts
  // (from 0; above 0 for the later pieces of a long line). Kept by the
  // source line reader.
  std::int32_t sourceLine = 0;
  std::int32_t sourceColumn = 0;
  // lineBuffer holds the end mark, not a line of the source. A source line
  // may itself be the character 26, so the text alone cannot tell.
  bool holdsEndMark = false;
  // The names of the source, once scanned; the name table gives entries it
  // creates their scanned number.
  const TNameScan* nameScan = nullptr;
  TNamePlaceBook namePlaces;
  TContextOwners contextOwners;
  TContextPositions contextPositions;
  // The topics' drafts, one after the other; its blocks are kept.
  TTopicDraft topicDraft;

 private:
  TFileBuffer* helpFile = nullptr;
  bool deferring = false;
  bool refused = false;
  std::int32_t refusedAt = 0;
};

// The compile this thread runs, or null; set by TCompilation alone.
extern thread_local constinit TCompilation* compilationOfThread;

inline TCompilation* runningCompilation() {
  return compilationOfThread;
}

// The compile this thread runs.
inline TCompilation& thisCompilation() {
  return *compilationOfThread;
}

// The place of the byte at `index` of the line buffer; every link notes
// its own.
inline TSourcePlace placeInLine(std::int32_t index) {
  const TCompilation& compilation = thisCompilation();
  return {lineNumber, compilation.sourceLine,
          compilation.sourceColumn + index + 1};
}
