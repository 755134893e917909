/*
 * Builds a topic's record while its paragraphs are read. nextText picks a place and leaves room
 * for the fields in front of the text; endParagraph fills those fields in and advances, going by
 * the same `laying` flag, which must not change between the two. Once laying stops, paragraphs go
 * to the blocks until the next clear, so storeFields keeps their order by writing the laid ones
 * first.
 */
#include "translate/topic_draft.h"

#include "objstream/object_writer.h"
#include "translate/paragraph_reader.h"

namespace {

constexpr std::size_t paragraphRoom = paragraphFieldsSize + paraTextRoom;
// nextText does not check the room again after moving to a fresh block, so an empty block must
// hold the largest paragraph.
static_assert(paragraphRoom <= TTopicDraft::blockSize);

// The bytes of the record in front of the first paragraph: the pointer
// record's start and the paragraph count.
std::size_t bytesBeforeParagraphs(const TPersistent& topic) {
  return TObjWriter::newObjectPrefixSize(topic) + 2;
}

}  // namespace

void TTopicDraft::clear() {
  links.clear();
  paragraphCount = 0;
  current = 0;
  // Later blocks are reset by nextText when it reaches them.
  if (!filled.empty()) filled[0] = 0;
  movedOut.clear();
  laying = target != nullptr &&
           target->beginLaying(bytesBeforeParagraphs(*this), *this);
}

void TTopicDraft::moveOut(const char* laid, std::size_t n) {
  movedOut.append(laid, n);
  laying = false;
}

char* TTopicDraft::nextText() {
  if (laying) {
    laidAt = target->layNext(paragraphRoom);
    if (laidAt != nullptr) return laidAt + paragraphFieldsSize;
    // The rest of the topic follows in the blocks.
    laying = false;
  }
  // The length is not known yet, so the largest paragraph has to fit.
  if (!blocks.empty() && filled[current] + paragraphRoom > blockSize) {
    ++current;
    if (current < blocks.size()) filled[current] = 0;
  }
  if (current == blocks.size()) {
    blocks.push_back(std::make_unique_for_overwrite<char[]>(blockSize));
    filled.push_back(0);
  }
  return blocks[current].get() + filled[current] + paragraphFieldsSize;
}

void TTopicDraft::endParagraph(std::size_t length, bool wrap) {
  const std::size_t laid = paragraphFieldsSize + length;
  char* fields = laying ? laidAt : blocks[current].get() + filled[current];
  layParagraphFields(fields, static_cast<std::uint16_t>(length), wrap);
  if (laying)
    target->addLaid(laid);
  else
    filled[current] += laid;
  ++paragraphCount;
}

const char* TTopicDraft::className() const {
  return THelpTopic::classEntry.name;
}

void TTopicDraft::storeFields(TObjWriter& writer) {
  writer.put16(static_cast<std::uint16_t>(paragraphCount));
  laying = false;
  if (target == nullptr || !target->putLaid())
    writer.putBlock(movedOut.data(), movedOut.size());
  // Blocks past `current` may still hold text of an earlier, larger topic.
  for (std::size_t b = 0; b < blocks.size() && b <= current; ++b)
    writer.putBlock(blocks[b].get(), filled[b]);
  writer.put16(static_cast<std::uint16_t>(links.size()));
  if (links.empty()) return;
  // Laid out in memory a batch at a time: the place of each target in the
  // file follows from where the table begins.
  const std::int32_t tableAt = linkTarget != nullptr ? writer.tellPut() : -1;
  constexpr std::size_t batch = 64;
  char table[batch * linkFieldsSize];
  std::size_t laid = 0;
  for (std::size_t i = 0; i < links.size(); ++i) {
    THelpLink link = links[i];
    if (linkTarget != nullptr) {
      // Counted from the table's start, not the batch's; a negative tableAt is passed on as it is.
      const std::int32_t filePos =
          tableAt < 0 ? tableAt
                      : tableAt + static_cast<std::int32_t>(i * linkFieldsSize);
      link.target = static_cast<std::int16_t>(linkTarget(link.target, filePos));
    }
    layLinkFields(table + laid * linkFieldsSize, link);
    if (++laid == batch) {
      writer.putBlock(table, sizeof table);
      laid = 0;
    }
  }
  // With 150 links, two batches of 64 are already out and this puts the last 22.
  writer.putBlock(table, laid * linkFieldsSize);
}

void* TTopicDraft::loadFields(TObjReader&) {
  return nullptr;
}
