#pragma once

#include <cstdio>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/text_decoder.h"

// One topic record and what the dump shows beside it.
struct TDumpTopic {
  THelpRecord record;
  std::span<const int> contexts;   // its context numbers, increasing
  std::vector<std::string> names;  // their names in the symbol file
  bool first = false;              // the file's first record
};

// Writes the parts of --dump (see dump_mode.h), in the text or the JSON
// form, into a buffer of its own: one writer for each thread that formats.
class TDumpWriter {
 public:
  TDumpWriter(const TTextDecoder& textDecoder, bool asJson);
  ~TDumpWriter();
  TDumpWriter(const TDumpWriter&) = delete;
  TDumpWriter& operator=(const TDumpWriter&) = delete;

  void header(const THelpReader& reader);
  void topic(const TDumpTopic& topic);
  // The index, after the topics; `anyTopic` when there was one.
  void index(const THelpReader& reader, bool anyTopic);

  // From now on the writer appends to the text, which must outlive it or
  // the next call; by default to a text of its own.
  void writeInto(std::string& text);
  // From now on, whenever the text has grown large it goes to the file,
  // so that a large topic is never held whole.
  void spillTo(std::FILE* file) { spill = file; }
  // Writes what the text holds to the file named by spillTo, and empties
  // the text.
  void flush();

 private:
  struct TJsonValues;

  void spillWhenLarge();
  void textTopic(const TDumpTopic& topic);
  void jsonTopic(const TDumpTopic& topic);

  const TTextDecoder& decoder;
  std::string own;
  std::string* target = &own;
  std::FILE* spill = nullptr;
  std::unique_ptr<TJsonValues> json;  // null for the text form
};
