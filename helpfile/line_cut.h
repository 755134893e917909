#pragma once

#include "helpfile/help_topic.h"

// One display line cut from a paragraph: how many characters it takes from
// the text and how many of them are shown (a newline that ends it is not).
struct TLineCut {
  int length = 0;
  int shown = 0;
};

// The display line that starts at the position in the paragraph, at the
// width, as THelpTopic::nextLine cuts it; an empty cut when the position is
// outside the text. It reads no further than the line needs, except that a
// word wider than the line is read to its end.
TLineCut cutLine(const THelpParagraph& paragraph, int position, int width);
