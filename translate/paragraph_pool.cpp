/*
 * Recycles paragraphs through linked chains, one per size step, pushed and popped at the head.
 * make pops a chain or allocates; takeBack walks a topic's list and pushes or deletes each
 * paragraph. Both derive the step from the text length, so no capacity is stored.
 */
#include "translate/paragraph_pool.h"

#include <cstring>

TParagraphPool paragraphPool;

namespace {

// The step of a text and the room it is given: 24 bytes, then 16 more for
// each step.
std::size_t stepOf(std::size_t length) {
  // Rounds up: 24 bytes give step 1, 25 to 40 give step 2, so kept[0] stays empty.
  return length <= 24 ? 1 : (length - 24 + 15) / 16 + 1;
}

std::size_t roomOf(std::size_t step) {
  return step * 16 + 8;
}

}  // namespace

TParagraphPool::~TParagraphPool() {
  for (THelpParagraph*& chain : kept) {
    while (chain != nullptr) {
      THelpParagraph* next = chain->nextPara;
      delete chain;
      chain = next;
    }
  }
}

std::unique_ptr<THelpParagraph> TParagraphPool::make(std::string_view text,
                                                     bool wrap) {
  const std::size_t step = stepOf(text.size());
  std::unique_ptr<THelpParagraph> paragraph;
  if (step < steps && kept[step] != nullptr) {
    paragraph.reset(kept[step]);
    kept[step] = paragraph->nextPara;
    // Unlinked, or the caller's paragraph would still lead into the chain.
    paragraph->nextPara = nullptr;
    keptBytes -= roomOf(step);
  } else {
    paragraph = std::make_unique<THelpParagraph>();
    paragraph->textBytes = std::make_unique_for_overwrite<char[]>(roomOf(step));
  }
  paragraph->wordWrap = wrap;
  paragraph->textLen = static_cast<std::uint16_t>(text.size());
  std::memcpy(paragraph->textBytes.get(), text.data(), text.size());
  return paragraph;
}

void TParagraphPool::takeBack(THelpTopic& topic) {
  THelpParagraph* paragraph = topic.takeParagraphs();
  std::size_t room = 0;
  for (const THelpParagraph* p = paragraph; p != nullptr; p = p->nextPara)
    room += roomOf(stepOf(p->textLen));
  // Half the limit, so that the next topic finds the steps it needs.
  const bool keep = room <= keptLimit / 2;
  while (paragraph != nullptr) {
    // Read first, since keeping overwrites nextPara and deleting frees it.
    THelpParagraph* next = paragraph->nextPara;
    // Matches the room allocated only while textLen stays within the step make gave it.
    const std::size_t step = stepOf(paragraph->textLen);
    if (keep && step < steps && keptBytes + roomOf(step) <= keptLimit) {
      paragraph->nextPara = kept[step];
      kept[step] = paragraph;
      keptBytes += roomOf(step);
    } else {
      delete paragraph;
    }
    paragraph = next;
  }
}
