#pragma once

// Reading compiled help files: the interface that help viewers, koru's own
// tools and applications use. It sits beside the help file model
// (THelpStore, THelpTopic, THelpIndex) and reads through it, so there is one
// reader of the format.
//
//   THelpReader reader("guide.HLP");           // opens read-only
//   for (int context : reader.contexts()) ...  // contexts that have a topic
//   std::unique_ptr<THelpTopic> topic = reader.fetchTopic(3);
//   THelpLayout layout(*topic, 80);            // one pass at a width
//   for (const THelpLine& line : layout.lines()) ...
//   for (const THelpReference& ref : layout.references()) ...
//   for (const std::string& line : displayLines(layout)) ...  // to show
//
// Errors. Every failure, whatever the bytes of the file, is a THelpError:
// a one-line message that names the file and what is wrong, with the file
// offset at which it was found. Running out of memory is one too, in every
// call here and in symbol_file.h and help_check.h. Nothing here ends the
// process, and what was built before a failure is freed.
//
// Threads. A reader and the topics it gives belong to one thread at a time;
// readers of their own work on several threads at once, while the compiler
// runs too. The help model shares nothing between them but its class
// registry, which only static initialisation writes.
//
// The file is never written: a help file on read-only media, or without
// write permission, opens.

#include <cstdint>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_format.h"
#include "helpfile/help_topic.h"

#include "platform/file_handle.h"

class THelpStore;
class TObjFileStream;
class TReaderEndings;

// The one error type of the reading interface.
class THelpError : public std::runtime_error {
 public:
  // what() is "<file>: offset <n>: <text>", or "<file>: <text>" without an
  // offset (offset -1), or the text alone without a file.
  THelpError(const std::string& file, std::int64_t offset,
             const std::string& text);

  // The file the error is about; empty when there is none.
  const std::string& file() const { return fileName; }
  // The byte offset in the file at which the problem was found, or -1.
  std::int64_t offset() const { return at; }
  // What is wrong, without the file and the offset.
  const std::string& text() const { return problem; }

 private:
  std::string fileName;
  std::int64_t at;
  std::string problem;
};

// The 12-byte header of a help file.
struct THelpFileHeader {
  std::uint32_t signature = 0;     // helpFileMagic in a help file
  std::int32_t lengthField = 0;    // file length - 8, as stored
  std::int32_t indexPosition = 0;  // offset of the index record
};

// One topic record of the file: where it begins and ends, and its topic.
struct THelpRecord {
  std::int32_t offset = 0;  // the record's first byte (its pointer tag)
  std::int32_t end = 0;     // just past its last byte
  std::unique_ptr<THelpTopic> topic;
};

// An open help file. Holds the index and one file buffer; topics are read
// on demand and belong to the caller, so memory does not grow with the
// file.
class THelpReader {
 public:
  // The offset of the first topic record, just after the header.
  static constexpr std::int32_t firstRecordOffset = helpHeaderSize;

  // Opens the file read-only and reads its header and index. Throws when
  // the file cannot be read, is no help file, or its index is damaged.
  explicit THelpReader(const std::string& path);
  // The help file open on the handle (one in memory, say), which the reader
  // takes over; the name stands for it in messages.
  THelpReader(const std::string& name, TFileHandle handle);
  ~THelpReader();
  THelpReader(const THelpReader&) = delete;
  THelpReader& operator=(const THelpReader&) = delete;

  // The name the file was opened under.
  const std::string& path() const { return fileName; }
  // The file's length in bytes.
  std::int64_t fileSize() const { return size; }
  // The header as stored.
  const THelpFileHeader& header() const { return head; }
  // The offset just past the index record.
  std::int32_t indexEnd() const { return indexRecordEnd; }

  // The index: the record offset for each context number, -1 for none.
  std::span<const std::int32_t> index() const;
  // The context numbers that have an index entry, in increasing order.
  std::vector<int> contexts() const;
  // The index entry of the context; -1 when it has none.
  std::int32_t topicPosition(int context) const;

  // The topic of the context, or the help model's "no help available"
  // topic when the context has none.
  std::unique_ptr<THelpTopic> fetchTopic(int context);
  // The topic record that begins at the offset, which must lie between the
  // header and the index.
  THelpRecord recordAt(std::int32_t offset);
  // The first topic record of the file; null when the file holds none.
  std::unique_ptr<THelpTopic> firstTopic();

  // Walks the topic records in file order, from the first to the index,
  // calling visit(record) for each; the visitor may keep the topic. Throws
  // at the first damaged record, or one that runs past the index.
  template <class Visit>
  void forEachRecord(Visit visit) {
    for (std::int32_t at = firstRecordOffset; at < head.indexPosition;) {
      THelpRecord record = recordAt(at);
      at = record.end;
      if (at > head.indexPosition) recordOverrunsIndex(record);
      visit(record);
    }
  }

  // Messages name the file; this builds one for a problem at an offset.
  THelpError error(std::int64_t offset, const std::string& text) const;

 private:
  void openStore(std::unique_ptr<TObjFileStream>& stream,
                 TReaderEndings& endings);
  void open(TFileHandle handle);
  std::vector<int> listContexts() const;
  THelpRecord readRecord(std::int32_t offset);
  [[noreturn]] void recordOverrunsIndex(const THelpRecord& record) const;

  std::string fileName;
  std::int64_t size = 0;
  THelpFileHeader head;
  std::int32_t indexRecordEnd = 0;
  std::unique_ptr<THelpStore> store;
};

// The true positions of a topic's links. A link stores only the low 16 bits
// of its position (counted from 1 over the whole topic text), so in a topic
// longer than 32767 bytes the stored value is negative or too small. Links
// lie in text order, but for one quirk of the compiler's scan, which
// resumes at the character before an empty link: a link may begin just
// before an empty one. So each one's position is the smallest p, at or
// after the position of the link before it (one less after an empty link;
// 1 for the first link), with p = stored start (mod 65536).
std::vector<std::int64_t> linkPositions(const THelpTopic& topic);

// The number of text bytes in all the topic's paragraphs.
std::int64_t topicTextLength(const THelpTopic& topic);

// One display line of a laid-out topic.
struct THelpLine {
  // The text shown, without the line feed that may end the line. At very
  // small widths a line can hold a line feed of the text inside it. The
  // bytes are as stored: inside a cross reference each blank is boundBlank
  // (help_format.h), which displayLines (display_lines.h) shows as a blank.
  std::string_view text;
  // Offset of the line's first character in the topic text, from 0.
  std::int64_t position = 0;
};

// Where one link of a laid-out topic lies.
struct THelpReference {
  int index = 0;   // the link's number in the topic
  int line = 0;    // display line of its first character, from 1; 0 when
                   // the link lies outside the text
  int column = 0;  // its column in that line, from 0
  int span = 0;    // characters of link text; a wrapped link continues on
                   // the following lines
  int target = 0;  // context number it leads to (-1: never defined)
  std::int64_t position = 0;  // its true position, from 1
};

// A topic cut into display lines at one width one line at a time, for
// topics too large to hold laid out whole: the lines THelpLayout gives, in
// order. The lines view the topic's text: the topic must outlive the cursor
// and stay unchanged.
class THelpLineCursor {
 public:
  // A negative width lays out like width 0.
  THelpLineCursor(const THelpTopic& topic, int width);
  // The lines of one paragraph of a topic alone, whose text begins at
  // `start` in the topic's text.
  THelpLineCursor(const THelpParagraph& paragraph, std::int64_t start,
                  int width);

  // Moves to the next display line and gives it; false after the last.
  bool next(THelpLine& line);
  // Where the line given last ends in the topic text, with the white space
  // or line feed it takes: the position of the line that follows it.
  std::int64_t lineEnd() const { return base + offset; }

 private:
  const THelpParagraph* para;
  int lineWidth;
  int offset = 0;         // in the paragraph, just after the line given
  std::int64_t base = 0;  // text bytes in the paragraphs passed
  bool alone = false;     // the lines of one paragraph only
};

// A topic cut into display lines at one width, with every link placed, in
// one pass over the text. Lines are the same as THelpTopic::lineAt gives at
// that width; a link whose stored start is its true position lies where
// THelpTopic::locateLink puts it. The lines view the topic's text: the
// topic must outlive the layout and stay unchanged.
class THelpLayout {
 public:
  // A negative width lays out like width 0.
  THelpLayout(const THelpTopic& topic, int width);

  int width() const { return lineWidth; }
  // The display lines, line n at index n - 1.
  std::span<const THelpLine> lines() const { return allLines; }
  // Every link of the topic, in link order.
  std::span<const THelpReference> references() const { return allRefs; }

 private:
  void layOut(const THelpTopic& topic);

  int lineWidth;
  std::vector<THelpLine> allLines;
  std::vector<THelpReference> allRefs;
};
