#pragma once

#include <cstdint>

#include "containers/disposable.h"
#include "helpfile/help_index.h"
#include "helpfile/help_topic.h"
#include "objstream/file_stream.h"

// Layout of a help file. All integers are little-endian.
//
//   offset  size  field
//   0       4     helpFileMagic, the characters "MUPK"
//   4       4     signed 32-bit: file length - 8 (the bytes after this field)
//   8       4     signed 32-bit: position of the index record
//   12      ...   the topic records, in the order stored, without gaps: each
//                 a pointer record for a new object of class "THelpTopic"
//                 (tag 02, 5B, class name, the topic's fields, 5D)
//   index   ...   the index record: a pointer record for a new object of
//                 class "THelpIndex"; the file ends with it
//
// Topic fields:
//   2     paragraph count
//   per paragraph: 2 text length, 2 wrap flag (1 or 0), the text bytes
//   2     link count
//   per link: 2 signed target, 2 signed start position, 1 span
// Index fields:
//   2     slot count
//   per slot: 4 signed position of the topic record, -1 for none
//
// Every record is written after a seek, so it never refers back to an
// earlier one. A new file's first 12 bytes stay zero until the store is
// destroyed; the header is the last thing written.

// The signature at the start of every help file, "MUPK" read as one 32-bit
// little-endian unit.
inline constexpr std::uint32_t helpFileMagic = 0x4B50554D;

// A help file on an object file stream: topics stored one after another and
// found again by context number through the index at the file's end.
class THelpStore : public TDisposable {
 public:
  // Takes ownership of the open stream. An existing help file has its index
  // read; any other file is started afresh at position 12. Only an empty
  // file is finished without anything stored: another file keeps its bytes
  // unless topics are stored into it.
  explicit THelpStore(TObjFileStream* stream);
  // Writes the index and the header when anything changed, then closes the
  // stream.
  ~THelpStore() override;
  THelpStore(const THelpStore&) = delete;
  THelpStore& operator=(const THelpStore&) = delete;

  // Records that the next topic stored belongs to the context.
  void noteContext(int context);
  // Writes the topic at the end of the topics; the caller keeps it. Any
  // persistent object that writes the record of a THelpTopic will do.
  void storeTopic(TPersistent* topic);
  // The topic for the context, or the substitute topic when there is none;
  // the caller owns the result.
  THelpTopic* fetchTopic(int context);
  // The topic whose record begins at the position; the caller owns it.
  THelpTopic* topicAt(std::int32_t position);
  // A new topic saying that no help is available.
  static THelpTopic* missingTopic();

  TObjFileStream* backingStream;
  bool dirty = false;
  THelpIndex* topicIndex = nullptr;
  std::int32_t nextTopicPos = 12;
};
