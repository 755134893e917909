#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "decompile/text_escape.h"

// A source found for one paragraph's text by trying it out on a model of
// koru's reference scan, for the tangles of braces and empty references
// that the rules of TEscapedText do not cover: moves are tried, the
// shortest source first, and a try is dropped as soon as the scan notes a
// reference other than the next one wanted or leaves text other than the
// paragraph's.
struct TFoundSource {
  std::string bytes;
  // Per character of the text: where its source byte is, or npos inside a
  // reference's text.
  std::vector<std::size_t> places;
};

// The text and references are those of TEscapedText::escape from `first`
// on, offsets counted from `first`. False when no source turns up within
// a bounded number of tries.
bool searchSource(std::string_view text, std::span<const TReference> references,
                  const TTargetNames& names, TFoundSource& found);

// The end of the references from `next` on that lie in a piece of text
// ending before `end`: up to the last one before it. koru notes a
// reference where its scan stands, and later steps back over braces take
// up braces before it, so a reference can be noted past its piece, but
// never one of a later piece before it.
std::size_t lastBefore(std::span<const TReference> references, std::size_t next,
                       std::int64_t end);
