#pragma once

#include <string>

#include "helpfile/help_reader.h"
#include "viewer/text_decoder.h"
#include "viewer/view_session.h"

// The lines of the topic at the width as UTF-8 text, one per output line,
// cross references in [ ] unless plain.
std::string printedTopic(const THelpTopic& topic, int width, bool plain,
                         const TTextDecoder& decoder);

// --print: the topics the options choose, on standard output. Returns the
// exit status.
int runPrint(TViewSession& session, const TViewOptions& options);
