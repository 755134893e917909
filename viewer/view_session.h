#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"
#include "helpfile/text_decoder.h"
#include "helpfile/topic_titles.h"
#include "viewer/view_options.h"

// The decoder of --encoding; throws TUsageError for an unknown encoding.
TTextDecoder decoderFor(const std::string& encoding);

// What every mode of koru-view works with: the open help file, the symbol
// file that gives its topics names, and the decoder of its text.
class TViewSession {
 public:
  // Opens the help file and the decoder; throws THelpError for a file that
  // cannot be used, TUsageError for an unknown encoding. A symbol file
  // named with --symbols must be readable; the one beside the help file
  // (see symbolFileBeside) is read when it is there and names are first
  // asked for, so that showing a topic by number reads nothing else.
  explicit TViewSession(const TViewOptions& options);

  THelpReader& reader() { return helpFile; }
  const TTextDecoder& decoder() const { return textDecoder; }
  // The symbol file, or null when there is none or it could not be read.
  const TSymbolFile* symbols() const;
  // Why there are no symbols: empty when there are.
  const std::string& symbolProblem() const;

  // The context of a topic name; throws THelpError when it is unknown.
  int contextOfName(const std::string& name) const;
  // The names of a context, joined by ", "; empty without symbols.
  std::string namesOf(int context) const;
  // The titles of the topics, with the symbol file's names.
  const THelpTitles& titles();

 private:
  THelpReader helpFile;
  TTextDecoder textDecoder;
  void readSymbolsBeside() const;

  std::string besideFile;  // the symbol file still to be read, or empty
  mutable std::unique_ptr<TSymbolFile> symbolFile;
  mutable std::string noSymbols;
  std::unique_ptr<THelpTitles> topicTitles;
};

// The context numbers of each topic record, by the record's offset, each
// record's in increasing order.
using TContextsByPosition = std::map<std::int32_t, std::vector<int>>;
TContextsByPosition contextsByPosition(const THelpReader& reader);
