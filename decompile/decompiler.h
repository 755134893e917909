#pragma once

#include <functional>
#include <string_view>

#include "decompile/name_plan.h"
#include "helpfile/help_reader.h"

// Receives the source bytes as they are composed, a topic at a time.
using TSourceSink = std::function<void(std::string_view bytes)>;

// Checks that the index is one koru writes: a slot for every number up to
// the next multiple of 10 above the largest, each -1 or a record offset.
// Throws THelpError.
void checkIndexShape(const THelpReader& reader);

// Invents names for the contexts the plan has none for, from the texts of
// the references to them (a pass over every record when there are any).
void inventNames(THelpReader& reader, TNamePlan& plan);

// Writes a help source that koru compiles back to the records of the help
// file, walking them in file order (topics the index no longer reaches
// included), with names from the plan. Only one topic is held at a time.
// Throws THelpError for damage, and for text no source can express: the
// message names the topic, its record offset and the text position.
void decompileHelp(THelpReader& reader, TNamePlan& plan,
                   const TSourceSink& sink);
