#pragma once

#include <cstdint>

#include "containers/disposable.h"
#include "helpfile/help_format.h"
#include "helpfile/help_index.h"
#include "helpfile/help_topic.h"
#include "objstream/file_stream.h"

// A help file on an object file stream: topics stored one after another and
// found again by context number through the index at the file's end.
class THelpStore : public TDisposable {
 public:
  // Takes ownership of the open stream. An existing help file has its index
  // read; any other file is started afresh at position 12. Only an empty
  // file is finished without anything stored: another file keeps its bytes
  // unless topics are stored into it.
  explicit THelpStore(TObjFileStream* stream);
  // Finishes the file (see finish), then closes the stream.
  ~THelpStore() override;
  THelpStore(const THelpStore&) = delete;
  THelpStore& operator=(const THelpStore&) = delete;

  // Writes the index and the header when anything changed since the store
  // was opened or last finished. The destructor does it too; a caller that
  // finishes first gets an error of the writes, which a destructor could
  // not pass on.
  void finish();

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
  std::int32_t nextTopicPos = helpHeaderSize;
};
