#include "translate/compile_loop.h"

#include <cstring>
#include <memory>
#include <new>
#include <string>
#include <string_view>
#include <unordered_set>
#include <utility>
#include <vector>

#include "helpfile/help_format.h"
#include "platform/ending_error.h"
#include "translate/compilation.h"
#include "translate/diagnostic_codes.h"
#include "translate/diagnostics.h"
#include "translate/helper_threads.h"
#include "translate/line_reader.h"
#include "translate/name_places.h"
#include "translate/name_scan.h"
#include "translate/name_table.h"
#include "translate/paragraph_reader.h"
#include "translate/parallel_name_scan.h"
#include "translate/symbol_writer.h"
#include "translate/topic_draft.h"

namespace {

// The index holds context numbers up to maxContext; a header
// giving a larger one is refused while its line is the current one. A name
// that no symbol file can hold is refused in the c form and said so in the
// list form.
void checkHeaderNames(const TContextName* names) {
  for (const TContextName* n = names; n != nullptr; n = n->nextName.get()) {
    if (n->context > maxContext)
      reportErrorAt(n->place, "Context number " + std::to_string(n->context) +
                                  " out of range");
    if (makesIdentifier(n->name)) continue;
    const std::string text =
        "Topic name \"" + n->name + "\" does not make an identifier";
    if (thisCompilation().settings.symbolForm == TSymbolStyle::cHeader)
      reportErrorAt(n->place, text);
    reportWarningAt(n->place, text);
  }
}

// A line read where a header belongs that is not one loses text: the first
// line of a source that does not begin with a header is dropped, and the
// rest of its text is a topic without a name. The end of the source loses
// nothing, and a line that begins with character 26 is looked at once the
// topic it starts has been read.
void checkHeaderLine(const char* header, const TContextName* names,
                     const TSourcePlace& place) {
  if (names != nullptr || header[0] == endMark || holdsEndOfSource()) return;
  reportWarningAt(place, textBeforeHeaderWarning);
}

bool namedInHeader(const TNameEntry& entry, const TContextName* names) {
  for (const TContextName* n = names; n != nullptr; n = n->nextName.get())
    if (n->name == entry.name) return true;
  return false;
}

// A context number that an earlier topic holds: the index keeps only the
// later topic under it. Names of one header may share a number.
void checkContextOwner(const TContextName& n, const TNameEntry& entry,
                       const TContextName* names) {
  const TNameEntry*& owner = thisCompilation().contextOwners[n.context];
  if (owner != nullptr && !namedInHeader(*owner, names))
    reportWarningAt(
        n.place,
        "Context number " + std::to_string(n.context) + " of " + n.name +
            " hides the earlier topic " + owner->name,
        {{definitionPlace(*owner), "the earlier topic is named here"}});
  owner = &entry;
}

// Links carry their own index as target until noteTargetAt gives the real
// one as the draft is stored.
void numberLinks(TTopicDraft& topic) {
  std::int32_t index = 0;
  for (const TLinkNote& note : linkNotes) {
    topic.links.push_back(THelpLink{static_cast<std::int16_t>(index),
                                    static_cast<std::int16_t>(note.textPos),
                                    note.textSpan});
    ++index;
  }
}

// Gives up the help file as the compile leaves it: without the index and
// the header that finishing the store would write, and without the output
// not yet handed to the system.
void discardStore(std::unique_ptr<THelpStore>& store) {
  thisCompilation().topicDraft.layInto(nullptr);
  store->dirty = false;
  store->backingStream->fileBuffer()->abandon();
  store.reset();
}

// The compile ends before its end: the store goes as discardStore leaves
// it.
void leaveStore(std::unique_ptr<THelpStore>& store) {
  TCompilation& compilation = thisCompilation();
  compilation.nameScan = nullptr;
  discardStore(store);
  compilation.watchHelpFile(nullptr);
}

// Writes the index and the header and closes the help file before the
// store goes, so that a refused write reaches the compile's ending instead
// of a destructor.
void finishStore(std::unique_ptr<THelpStore>& store) {
  TCompilation& compilation = thisCompilation();
  compilation.nameScan = nullptr;
  store->finish();
  store->backingStream->fileBuffer()->close();
  compilation.watchHelpFile(nullptr);
  store.reset();
}

// The names a header line would define, read leniently from a line whose
// parse may have failed: what stands between the keyword and the commas,
// without the numbers.
void noteSkippedNames(std::string_view header,
                      std::unordered_set<std::string>& names) {
  const auto blank = [](char c) { return c == ' ' || c == '\t'; };
  std::size_t at = 0;
  while (at < header.size() && !blank(header[at])) ++at;
  while (at < header.size()) {
    while (at < header.size() && blank(header[at])) ++at;
    const std::size_t start = at;
    while (at < header.size() && !blank(header[at]) && header[at] != ',' &&
           header[at] != '=')
      ++at;
    if (at > start) names.emplace(header.substr(start, at - start));
    while (at < header.size() && header[at] != ',') ++at;
    if (at < header.size()) ++at;
  }
}

// After an error in a topic, a check starts afresh at the next line that
// the topic loop takes for a header. Something is always read, so that a
// check cannot stand still.
void skipToNextHeader(TSourceStream& source, std::int32_t topicStart) {
  bool moved = lineNumber != topicStart || !linePending;
  while (!sourceFinished(source)) {
    try {
      const char* line = nextSourceLine(source);
      if (moved && (line[0] == '.' || line[0] == endMark)) {
        pushBackLine(line);
        return;
      }
    } catch (const TCompileStop& stop) {
      if (kindOf(stop.message).after == TAfterError::endsCheck) throw;
      thisCompilation().recoverFrom(stop.message);
    }
    moved = true;
  }
}

// A check compiles each topic on its own: an error that leaves the rest
// of the source meaningful is reported, and the topic's names are not
// taken for unresolved later.
void checkTopic(TSourceStream& source, THelpStore& store) {
  TCompilation& compilation = thisCompilation();
  const std::int32_t topicStart = lineNumber;
  compilation.topicHeader.clear();
  try {
    compileTopic(source, store);
  } catch (const TCompileStop& stop) {
    if (kindOf(stop.message).after == TAfterError::endsCheck) throw;
    compilation.recoverFrom(stop.message);
    noteSkippedNames(compilation.topicHeader, compilation.skippedNames);
    compilation.topicDraft.clear();
    linkNotes.clear();
    skipToNextHeader(source, topicStart);
  }
}

// Compiles every topic into the store, then writes the symbol file.
void compileTopics(TSourceStream& source, THelpStore& store,
                   std::FILE* symbols) {
  TCompilation& compilation = thisCompilation();
  compilation.topicDraft.layInto(store.backingStream->fileBuffer());
  if (compilation.settings.recover) {
    while (!sourceFinished(source)) checkTopic(source, store);
  } else {
    while (!sourceFinished(source)) compileTopic(source, store);
  }
  compilation.contextPositions.enterInto(store);
  compilation.topicDraft.layInto(nullptr);
  restoreUnresolved(*store.backingStream);
  // A refused write of the help file ends the run before the symbol file
  // gets anything.
  store.backingStream->fileBuffer()->settleWrites();
  writeSymbols(symbols);
}

}  // namespace

void compileSource(TSourceStream& source, TObjFileStream* help,
                   std::FILE* symbols) {
  TCompilation& compilation = thisCompilation();
  compilation.watchHelpFile(help->fileBuffer());
  // Names first, so that links to later topics need no patching.
  TNameScan scanned;
  scanSourceNames(source, contextCounter, scanned);
  compilation.nameScan = &scanned;
  // The source is copied to memory on another thread while it is compiled.
  if (helperThreadsPay(source.size())) source.readAhead();
  auto store = std::make_unique<THelpStore>(help);
  try {
    compileTopics(source, *store, symbols);
  } catch (const TCompileStop&) {
    leaveStore(store);
    throw;
  } catch (const TErrorLimitReached&) {
    leaveStore(store);
    throw;
  } catch (const TEndingError& ending) {
    // A run that ends on a collection error tells a refused write of the
    // help file instead, as it would have had the write been made when
    // handed over; damaged data ends it at once.
    if (!ending.endsAtOnce()) {
      compilation.deferRefusals();
      compilation.settleHelpFile();
    }
    leaveStore(store);
    compilation.stopIfRefused();
    throw;
  } catch (const std::bad_alloc&) {
    // The store is finished as far as memory allows, as the way out of a
    // failed allocation always did.
    finishStore(store);
    throw;
  }
  finishStore(store);
}

void compileTopic(TSourceStream& source, THelpStore& store) {
  seekNonEmptyLine(source);
  char header[sizeof lineBuffer];
  std::strcpy(header, nextSourceLine(source));
  if (thisCompilation().settings.recover)
    thisCompilation().topicHeader = header;
  const TSourcePlace headerPlace = placeInLine(0);
  // The paragraph reader took a line that begins with character 26 for the
  // end of the source; the end mark itself is no line of the source.
  const bool strayEndMark = header[0] == endMark && !holdsEndOfSource();
  std::unique_ptr<TContextName> names = parseHeaderLine(header);
  checkHeaderLine(header, names.get(), headerPlace);
  checkHeaderNames(names.get());
  TTopicDraft& topic = thisCompilation().topicDraft;
  topic.clear();
  linkNotes.clear();
  std::int32_t topicOffset = 0;
  for (;;) {
    const TParaMode mode =
        collectParagraph(source, topicOffset, linkNotes, topic.nextText());
    if (mode == TParaMode::undecided) break;
    // The topic record counts its paragraphs in 16 bits.
    if (topic.paragraphs() == topicParagraphLimit)
      reportError("Too many paragraphs");
    topic.endParagraph(static_cast<std::size_t>(paraLength),
                       mode == TParaMode::wrapped);
  }
  const std::int32_t paragraphs = topic.paragraphs();
  // A lone character 26 that ends the source, as some editors write it,
  // hides nothing.
  if (strayEndMark && (paragraphs > 0 || header[1] != '\0'))
    reportWarningAt(headerPlace, endMarkWarning);
  numberLinks(topic);
  enterTopicNames(names.get(), store);
  lookUpLinkTargets(linkNotes);
  topic.linkTarget = noteTargetAt;
  store.storeTopic(&topic);
  linkNotes.clear();
  seekNonEmptyLine(source);
}

void enterTopicNames(const TContextName* names, THelpStore& store) {
  for (const TContextName* n = names; n != nullptr; n = n->nextName.get()) {
    const TNameEntry& entry =
        defineName(n->name, n->context, *store.backingStream, n->place);
    checkContextOwner(*n, entry, names);
    thisCompilation().contextPositions.note(n->context, store.nextTopicPos);
  }
}
