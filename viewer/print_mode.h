#pragma once

#include <string>

#include "helpfile/help_reader.h"
#include "helpfile/text_decoder.h"
#include "viewer/view_session.h"

// Writes the lines of the topic at the width to standard output as UTF-8
// text, one per output line, cross references in [ ] unless plain.
void printTopic(const THelpTopic& topic, int width, bool plain,
                const TTextDecoder& decoder);

// --print: the topics the options choose, on standard output. Returns the
// exit status.
int runPrint(TViewSession& session, const TViewOptions& options);
