#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "decompile/text_escape.h"

// Writes help source lines that koru reads back as exactly the given topic
// text. Lines end in CR LF, so a carriage return that ends a line's text is
// kept. The bytes accumulate in text(); the caller may move them out
// between calls.
//
// koru reads at most 255 characters at a time: a physical line of exactly
// 255 is followed by an extra empty line, and a longer one is read as
// several lines. A line of 255 characters is therefore continued on the
// same physical line by the next one, or ended where an empty line comes
// next anyway; before a header the extra empty line is harmless.
class TSourceWriter {
 public:
  explicit TSourceWriter(const TTargetNames& names) : targets(names) {}

  // The line that koru drops when the text before the first header becomes
  // a topic without a name.
  void droppedFirstLine();
  // A topic header line.
  void headerLine(std::string_view line);
  // A line beginning with byte 26: the topic after it has no name.
  void namelessTopicLine();
  // An empty line between topics, for the reader's eye.
  void emptyLine();
  // The lines of one paragraph: the empty lines that begin it, then its
  // text broken into lines. `base` is the paragraph's offset in the topic
  // text, for the positions in errors. References are in text order and
  // lie within the paragraph. Throws TInexpressible.
  void paragraph(std::string_view text, bool wrapped,
                 std::span<const TReference> references, std::int64_t base);
  // Ends the last line.
  void finish();

  std::string& text() { return out; }

 private:
  void piece(std::string_view raw, bool startsTopic);

  const TTargetNames& targets;
  TEscapedText escaped;  // reused for every paragraph
  std::string out;
  // The last line has 255 characters and no line end yet.
  bool fullLinePending = false;
};
