#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <string>

#include "helpfile/help_topic.h"
#include "objstream/file_buffer.h"
#include "objstream/persistent.h"

// The topic being compiled, kept as the help file's topic record holds it:
// each paragraph's fields and text are laid out one after the other as they
// are read, so that storing the topic hands its text to the stream in a few
// large blocks, and no paragraph is made, copied or freed. The text lies in
// blocks that are kept for the topics that follow: as many as the largest
// topic fills. A paragraph never straddles two blocks, so that the reader
// can work on its lines in place; the room this leaves unused is at most
// one paragraph a block, less than the allocator took for each paragraph
// made apart.
//
// Laying into a help file's buffer, the paragraphs go straight into its
// area, right where the record will stand, and on into the block that
// follows the area (see TFileBuffer::layNext); only the rest of a topic
// larger than both goes into the blocks. Most of a topic's text is then
// never copied, and the blocks stay unused but for such topics.
class TTopicDraft final : public TPersistent, private TLaidOutput {
 public:
  TTopicDraft() = default;
  TTopicDraft(const TTopicDraft&) = delete;
  TTopicDraft& operator=(const TTopicDraft&) = delete;
  ~TTopicDraft() = default;

  // From the next clear() on, lays each topic's paragraphs into the
  // buffer's area where they fit (null: only into the blocks). The topic
  // is then stored through that buffer, next after what it holds, and
  // nothing else is written to it while a paragraph is read.
  void layInto(TFileBuffer* buffer) { target = buffer; }
  // Forgets the paragraphs and links; the blocks are kept.
  void clear();
  // Where the text of the next paragraph goes: room for paraTextRoom bytes.
  char* nextText();
  // Ends the paragraph whose text was put where nextText said: `length`
  // bytes (at most 65535), wrapped or fixed.
  void endParagraph(std::size_t length, bool wrap);
  std::int32_t paragraphs() const { return paragraphCount; }
  // The link table. Each target goes through linkTarget, when it is set,
  // with the place in the help file it goes to.
  std::vector<THelpLink> links;
  std::uint16_t (*linkTarget)(int target, std::int32_t filePos) = nullptr;

  // Writes the record of a THelpTopic: the record reads back as one.
  const char* className() const override;
  void storeFields(TObjWriter& writer) override;
  // Never called: no reader makes a draft.
  void* loadFields(TObjReader& reader) override;

  static constexpr std::size_t blockSize = std::size_t{64} * 1024;

 private:
  // The laid bytes are needed elsewhere: they go before the blocks.
  void moveOut(const char* laid, std::size_t n) override;

  TFileBuffer* target = nullptr;
  // Paragraphs go to the target while this is set; laidAt is where the
  // last one went there.
  bool laying = false;
  char* laidAt = nullptr;
  std::string movedOut;  // laid paragraphs the target gave back, in order
  std::vector<std::unique_ptr<char[]>> blocks;
  std::vector<std::size_t> filled;  // bytes used of each block in use
  std::size_t current = 0;          // the block being filled
  std::int32_t paragraphCount = 0;
};
