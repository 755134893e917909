#pragma once

#include <array>
#include <cstddef>
#include <memory>
#include <string_view>

#include "helpfile/help_topic.h"

// Paragraphs of topics already written, kept for the topics that follow
// instead of freed: most paragraphs fall outside the allocator's quick
// caches, which made allocating and freeing them a tenth of the compile.
// A text is given all the room the allocator gives it anyway (its blocks
// come in steps of 16 bytes, 8 of which it keeps for itself), so that a
// kept paragraph serves any text of its step and the pool costs no memory
// beyond what it keeps: at most `keptLimit` bytes, as many for a small
// source as for a large one. Only the paragraphs of small topics are kept:
// keeping a few of a large topic's would scatter them over the memory its
// text took, which then could not be given out whole again, and the peak
// memory of a source with long topics grew by a tenth.
class TParagraphPool {
 public:
  TParagraphPool() = default;
  ~TParagraphPool();
  TParagraphPool(const TParagraphPool&) = delete;
  TParagraphPool& operator=(const TParagraphPool&) = delete;

  // A paragraph holding a copy of the text (at most 65535 bytes).
  std::unique_ptr<THelpParagraph> make(std::string_view text, bool wrap);
  // Takes the topic's paragraphs, which must all come from make, keeping
  // them when they take at most half of keptLimit; the topic is left
  // without paragraphs.
  void takeBack(THelpTopic& topic);
  // The bytes of text room the pool keeps.
  std::size_t keptRoom() const { return keptBytes; }

  static constexpr std::size_t keptLimit = std::size_t{32} * 1024;

 private:
  // The steps of texts up to 4160 bytes, more than a paragraph holds.
  static constexpr std::size_t steps = 4160 / 16 + 1;
  // Chains of kept paragraphs through nextPara, by step.
  std::array<THelpParagraph*, steps> kept{};
  std::size_t keptBytes = 0;
};

// The pool of the paragraph reader.
extern TParagraphPool paragraphPool;
