#include "helpfile/help_store.h"

#include <memory>

#include "objstream/damage_report.h"

namespace {

constexpr TDataCheck check("help_store");

std::int64_t fileLength(TObjFileStream& stream) {
  return stream.fileBuffer()->fileLength();
}

// Reads the pointer record at the reader's position, which must hold a new
// object of class T; anything else (a null pointer, a reference back into
// an empty segment, another class) is a damaged file. An object whose
// record turns out damaged after it was made is freed again.
template <class T>
T* readRecordOf(TObjReader& reader) {
  check(reader.getByte() == tagNewObject, "tag == tagNewObject");
  const TClassEntry* entry = reader.openRecord();
  check(entry == &T::classEntry, "class of the record");
  return static_cast<T*>(reader.loadNewObject(*entry));
}

}  // namespace

THelpStore::THelpStore(TObjFileStream* stream) : backingStream(stream) {
  stream->seekGet(0);
  const std::int64_t length = fileLength(*stream);
  const std::uint32_t magic = length > 4 ? stream->get32() : 0;
  if (magic != helpFileMagic) {
    nextTopicPos = helpHeaderSize;
    stream->seekGet(helpHeaderSize);
    topicIndex = new THelpIndex;
    // Only an empty file becomes a help file without anything stored: the
    // contents of a foreign file are not overwritten unasked.
    dirty = length == 0;
    return;
  }
  stream->seekGet(8);
  nextTopicPos = static_cast<std::int32_t>(stream->get32());
  check(nextTopicPos >= helpHeaderSize && nextTopicPos < length,
        "index position inside the file");
  stream->seekGet(nextTopicPos);
  topicIndex = readRecordOf<THelpIndex>(*stream);
  dirty = false;
}

THelpStore::~THelpStore() {
  finish();
  delete backingStream;
  delete topicIndex;
}

void THelpStore::finish() {
  if (!dirty) return;
  TObjFileStream& stream = *backingStream;
  stream.seekPut(nextTopicPos);
  stream << topicIndex;
  // The seek hands the index to the file, so the length below counts it.
  stream.seekPut(0);
  stream.put32(helpFileMagic);
  stream.put32(static_cast<std::uint32_t>(fileLength(stream) - 8));
  stream.put32(static_cast<std::uint32_t>(nextTopicPos));
  dirty = false;
}

void THelpStore::noteContext(int context) {
  topicIndex->setTopicPosition(context, nextTopicPos);
  dirty = true;
}

void THelpStore::storeTopic(TPersistent* topic) {
  backingStream->seekPut(nextTopicPos);
  *backingStream << topic;
  nextTopicPos = backingStream->tellPut();
  dirty = true;
}

THelpTopic* THelpStore::fetchTopic(int context) {
  const std::int32_t position = topicIndex->topicPosition(context);
  if (position <= 0) return missingTopic();
  return topicAt(position);
}

THelpTopic* THelpStore::topicAt(std::int32_t position) {
  backingStream->seekGet(position);
  return readRecordOf<THelpTopic>(*backingStream);
}

THelpTopic* THelpStore::missingTopic() {
  auto topic = std::make_unique<THelpTopic>();
  topic->appendParagraph(std::make_unique<THelpParagraph>(
      "\n No help available in this context.", false));
  return topic.release();
}
