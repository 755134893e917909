#include "translate/compile_loop.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "frontend/diagnostics.h"
#include "helpfile/help_format.h"
#include "platform/ending_error.h"
#include "translate/line_reader.h"
#include "translate/name_places.h"
#include "translate/name_scan.h"
#include "translate/name_table.h"
#include "translate/paragraph_reader.h"
#include "translate/parallel_name_scan.h"
#include "translate/symbol_writer.h"
#include "translate/topic_draft.h"

namespace {

// For each context number given to a topic so far, the name that took it
// last; in blocks, so that only the numbers in use take memory.
class TContextOwners {
 public:
  const TNameEntry*& operator[](std::uint16_t context) {
    std::unique_ptr<const TNameEntry*[]>& block = blocks[context / blockSize];
    if (!block) block = std::make_unique<const TNameEntry*[]>(blockSize);
    return block[context % blockSize];
  }
  void clear() {
    for (auto& block : blocks) block.reset();
  }

 private:
  static constexpr std::size_t blockSize = 1024;
  std::unique_ptr<const TNameEntry*[]> blocks[65536 / blockSize];
};
TContextOwners contextOwners;

// The position of the topic each context number was given to last, handed
// to the store's index once all topics are in. The index grows its table
// ten slots at a time, copying it each time: per topic, that made the
// copying grow with the square of the topics (about 70 MB moved for the
// 11,000 topics of the 100 MB bench source). Given the highest number
// first, it makes its table once, with the same slots and values.
class TContextPositions {
 public:
  void note(std::uint16_t context, std::int32_t position) {
    if (context >= positions.size()) positions.resize(context + 1u, unset);
    positions[context] = position;
  }
  void enterInto(THelpStore& store) {
    if (positions.empty()) return;
    THelpIndex& index = *store.topicIndex;
    const auto highest = static_cast<int>(positions.size() - 1);
    index.setTopicPosition(highest, positions.back());
    for (int context = 0; context < highest; ++context)
      if (positions[static_cast<std::size_t>(context)] != unset)
        index.setTopicPosition(context,
                               positions[static_cast<std::size_t>(context)]);
    store.dirty = true;
    positions.clear();
  }

 private:
  static constexpr std::int32_t unset = -1;
  std::vector<std::int32_t> positions;
};
TContextPositions contextPositions;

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
    if (symbolForm == TSymbolForm::cHeader) reportErrorAt(n->place, text);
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
  const TNameEntry*& owner = contextOwners[n.context];
  if (owner != nullptr && !namedInHeader(*owner, names)) {
    reportWarningAt(n.place, "Context number " + std::to_string(n.context) +
                                 " of " + n.name + " hides the earlier topic " +
                                 owner->name);
    reportNote(definitionPlace(*owner), "the earlier topic is named here");
  }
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

// The topics' drafts, one after the other; its blocks are kept.
TTopicDraft topicDraft;

}  // namespace

void compileSource(TSourceStream& source, TObjFileStream* help,
                   std::FILE* symbols) {
  // Names first, so that links to later topics need no patching.
  TNameScan scanned;
  scanSourceNames(source, contextCounter, scanned);
  theNameScan = &scanned;
  // The source is copied to memory on another thread while it is compiled.
  source.readAhead();
  auto store = std::make_unique<THelpStore>(help);
  try {
    contextOwners.clear();
    contextPositions = TContextPositions{};
    topicDraft.layInto(store->backingStream->fileBuffer());
    while (!sourceFinished(source)) compileTopic(source, *store);
    contextPositions.enterInto(*store);
    topicDraft.layInto(nullptr);
    restoreUnresolved(*store->backingStream);
    // A refused write of the help file ends the run before the symbol file
    // gets anything.
    store->backingStream->fileBuffer()->settleWrites();
    writeSymbols(symbols);
    store->finish();
  } catch (const TEndingError&) {
    // The run ends on it: the help file stays as it is, without the index
    // and the header that finishing the store would write.
    static_cast<void>(store.release());
    throw;
  }
  store.reset();
  theNameScan = nullptr;
}

void compileTopic(TSourceStream& source, THelpStore& store) {
  seekNonEmptyLine(source);
  char header[sizeof lineBuffer];
  std::strcpy(header, nextSourceLine(source));
  const TSourcePlace headerPlace = placeInLine(0);
  // The paragraph reader took a line that begins with character 26 for the
  // end of the source; the end mark itself is no line of the source.
  const bool strayEndMark = header[0] == endMark && !holdsEndOfSource();
  std::unique_ptr<TContextName> names = parseHeaderLine(header);
  checkHeaderLine(header, names.get(), headerPlace);
  checkHeaderNames(names.get());
  TTopicDraft& topic = topicDraft;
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
    contextPositions.note(n->context, store.nextTopicPos);
  }
}
