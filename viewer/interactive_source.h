#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/symbol_file.h"
#include "helpfile/text_decoder.h"
#include "helpfile/topic_titles.h"
#include "viewer/view_source.h"

// The viewer's source on an open help file: topics are read and laid out one
// at a time, names come from the symbol file (none without one), text is
// decoded by the decoder. Read errors are THelpError exceptions.
class THelpViewSource : public TViewSource {
 public:
  THelpViewSource(THelpReader& reader, const TSymbolFile* symbols,
                  const THelpTitles& titles, const TTextDecoder& decoder);

  TViewTopic layout(const TTopicAddress& address, int width) override;
  TTopicAddress firstTopic() override;
  bool mayHold(const TTopicAddress& address,
               std::u32string_view folded) override;
  std::optional<TTopicAddress> nextRecord(
      const TTopicAddress& address) override;
  std::optional<TTopicAddress> previousRecord(
      const TTopicAddress& address) override;
  std::vector<TTopicName> names() override;
  std::optional<int> contextOf(std::string_view name) override;
  std::string nameOf(int context) override;
  std::u32string decode(std::string_view bytes, bool inReference) override;

 private:
  // The address of the record at the offset, with the first context that
  // leads to it.
  TTopicAddress recordAddress(std::int32_t offset) const;
  // Reads every record once, for their offsets and titles.
  void walkRecords();

  THelpReader& reader_;
  const TSymbolFile* symbols_;
  const THelpTitles& titles_;
  const TTextDecoder& decoder_;
  // The offset and title of every record, in file order, once walked.
  std::vector<std::int32_t> recordOffsets_;
  std::vector<std::string> recordTitles_;
  std::unordered_map<std::int32_t, int> contextAt_;  // record offset => context
  // The record read last and where it ends, so that walking on from it
  // reads it no second time.
  std::int32_t lastOffset_ = -1;
  std::int32_t lastEnd_ = -1;
};
