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
  // Takes the record and finds where its paragraphs and links are.
  explicit TDumpTopic(THelpRecord&& taken);

  // The paragraphs, then the links: the items a piece covers a stretch of.
  std::size_t items() const { return paragraphs.size() + positions.size(); }
  // The text of a link: the bytes it covers, when they lie in the text.
  std::string linkText(std::size_t link) const;

  THelpRecord record;
  std::span<const int> contexts;   // its context numbers, increasing
  std::vector<std::string> names;  // their names in the symbol file
  bool first = false;              // the file's first record
  std::vector<const THelpParagraph*> paragraphs;
  std::vector<std::int64_t> starts;     // where each paragraph's text begins
  std::vector<std::int64_t> positions;  // where each link truly begins
};

// The items [from, to) of a topic, written as one piece: the first piece
// of a topic also writes what comes before its items, the last what comes
// after them. A large topic is written in several, which may be made on
// several threads.
struct TDumpPiece {
  std::shared_ptr<const TDumpTopic> topic;
  std::size_t from = 0;
  std::size_t to = 0;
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
  void piece(const TDumpPiece& piece);
  // The index, after the topics; `anyTopic` when there was one.
  void index(const THelpReader& reader, bool anyTopic);

  // From now on the writer appends to the text, which must outlive it or
  // the next call; by default to a text of its own.
  void writeInto(std::string& text);
  // From now on, whenever the text has grown large it goes to the file,
  // so that a large index is never held whole.
  void spillTo(std::FILE* file) { spill = file; }
  // Writes what the text holds to the file named by spillTo, and empties
  // the text.
  void flush();

 private:
  struct TJsonValues;

  void spillWhenLarge();
  void topicStart(const TDumpTopic& topic);
  void paragraph(const TDumpTopic& topic, std::size_t n);
  void link(const TDumpTopic& topic, std::size_t n);

  const TTextDecoder& decoder;
  std::string own;
  std::string* target = &own;
  std::FILE* spill = nullptr;
  std::unique_ptr<TJsonValues> json;  // null for the text form
};
