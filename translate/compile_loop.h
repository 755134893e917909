#pragma once

#include <cstdio>

#include "helpfile/help_store.h"
#include "translate/header_parser.h"
#include "translate/paragraph_reader.h"
#include "translate/source_stream.h"

// Compiles the whole source into the help file, one topic at a time, then
// writes the symbol file. Takes the help stream over: when it returns, the
// help file is complete and closed. An error ends the compile with a
// TCompileStop, leaving the help file as far as it was handed to the system,
// without its index and header.
void compileSource(TSourceStream& source, TObjFileStream* help,
                   std::FILE* symbols);

// The warnings for text that a source puts where only a header is read.
inline constexpr char textBeforeHeaderWarning[] =
    "Text before the first topic header is lost";
inline constexpr char endMarkWarning[] =
    "Text after character 26 is in a topic without a name";

// Compiles the next topic (its header, when the first line is one, and its
// paragraphs) and writes it to the store.
void compileTopic(TSourceStream& source, THelpStore& store);

// Defines the topic's names, patching earlier links to them, and records
// the coming topic's position under each of their context numbers.
void enterTopicNames(const TContextName* names, THelpStore& store);
