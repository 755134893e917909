#pragma once

#include <functional>
#include <string_view>

#include "decompile/name_plan.h"
#include "helpfile/help_reader.h"

// Receives the source bytes as they are composed, a topic at a time.
using TSourceSink = std::function<void(std::string_view bytes)>;

// Checks what the records do not show: that the header's length field and
// the index are as koru writes them (a slot for every number up to the next
// multiple of 10 above the largest, each -1 or a record offset). Throws
// THelpError.
void checkLayout(const THelpReader& reader);

// Reads every record once, so that damage shows before anything is
// written, and invents names for the contexts the plan has none for from
// the texts of the references to them. Throws THelpError.
void surveyRecords(THelpReader& reader, TNamePlan& plan);

// Writes a help source that koru compiles back to the records of the help
// file, walking them in file order (topics the index no longer reaches
// included), with names from the plan. Only one topic is held at a time.
// Throws THelpError for damage, and for text no source can express: the
// message names the topic, its record offset and the text position.
void decompileHelp(THelpReader& reader, TNamePlan& plan,
                   const TSourceSink& sink);
