#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "helpfile/text_decoder.h"

// Turns the text of one topic into HTML: escaped, decoded, with its
// references as links at their places in the text.

// Appends UTF-8 text escaped for HTML text and quoted attribute values:
// "&", "<", ">" and both quotes become character references. Control
// characters other than tab and line feed, which HTML would drop or take
// for line ends, show as U+FFFD, as in koru-view's other modes.
//   a<b & "c"  => a&lt;b &amp; &quot;c&quot;
//   x\ry       => x\uFFFDy
void appendEscaped(std::string& out, std::string_view utf8);

// One paragraph: its text bytes and whether the reader reflows it.
struct THtmlParagraph {
  bool wordWrap = false;
  std::string_view text;
};

// One reference of the topic: where its text lies (offset from 0 over the
// concatenated paragraph texts, and length) and where it leads: a page of
// the site, or, when href is empty, nowhere, for the reason in why.
struct THtmlLink {
  std::int64_t offset = 0;
  std::int64_t span = 0;
  std::string href;
  std::string why;
};

// Appends the paragraphs as HTML blocks. A wrapped paragraph becomes a
// <div class="w"> that the stylesheet reflows with its blanks kept; so that
// the browser breaks it only at white space, as the help layout does, a word
// holding anything but ASCII letters and digits is kept in one piece by a
// <span class="nw">. A fixed paragraph becomes a <pre>. The links must come in
// text order; a link reaching past its paragraph goes on in the next one, a
// link reaching into the previous one starts where that one ends. The byte that
// stands for a blank inside a reference (0xFF) becomes a no-break space there.
void appendTopicBody(std::string& out,
                     std::span<const THtmlParagraph> paragraphs,
                     std::span<const THtmlLink> links,
                     const TTextDecoder& decoder);

// Appends text of one line that begins at `base` in the topic text, its
// references as links and without a block around it: a heading made of a
// topic's first line. The links are those of the topic, in text order.
void appendInlineText(std::string& out, std::string_view text,
                      std::int64_t base, std::span<const THtmlLink> links,
                      const TTextDecoder& decoder);
