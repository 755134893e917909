#include "translate/compile_loop.h"

#include <cstring>
#include <memory>
#include <string>
#include <utility>

#include "frontend/diagnostics.h"
#include "translate/line_reader.h"
#include "translate/name_scan.h"
#include "translate/name_table.h"
#include "translate/symbol_writer.h"

namespace {

constexpr std::int32_t topicParagraphLimit = 65535;

// The index holds context numbers up to THelpIndex::maxContext; a header
// giving a larger one is refused while its line is the current one.
void checkContextRange(const TContextName* names) {
  for (const TContextName* n = names; n != nullptr; n = n->nextName.get()) {
    if (n->context > THelpIndex::maxContext)
      reportError("Context number " + std::to_string(n->context) +
                  " out of range");
  }
}

// Links carry their own index as target until the hook writes the real one.
void numberLinks(THelpTopic& topic) {
  topic.resizeLinks(linkNotes.count());
  std::int32_t index = 0;
  for (const TLinkNote* note = linkNotes.first.get(); note != nullptr;
       note = note->nextNote.get(), ++index) {
    topic.putLink(index, THelpLink{static_cast<std::int16_t>(index),
                                   static_cast<std::int16_t>(note->textPos),
                                   note->textSpan});
  }
}

}  // namespace

void compileSource(TSourceStream& source, TObjFileStream* help,
                   std::FILE* symbols) {
  // Names first, so that links to later topics need no patching.
  TNameScan scanned;
  TSourceStream again;
  if (source.openAgain(again)) scanTopicNames(again, contextCounter, scanned);
  theNameScan = &scanned;
  auto store = std::make_unique<THelpStore>(help);
  while (!sourceFinished(source)) compileTopic(source, *store);
  restoreUnresolved(*store->backingStream);
  writeSymbols(symbols);
  store.reset();
  theNameScan = nullptr;
}

void compileTopic(TSourceStream& source, THelpStore& store) {
  seekNonEmptyLine(source);
  char header[sizeof lineBuffer];
  std::strcpy(header, nextSourceLine(source));
  std::unique_ptr<TContextName> names = parseHeaderLine(header);
  checkContextRange(names.get());
  THelpTopic topic;
  linkNotes.clear();
  std::int32_t topicOffset = 0;
  std::int32_t paragraphs = 0;
  while (std::unique_ptr<THelpParagraph> paragraph =
             collectParagraph(source, topicOffset, linkNotes)) {
    // The topic record counts its paragraphs in 16 bits.
    if (++paragraphs > topicParagraphLimit) reportError("Too many paragraphs");
    topic.appendParagraph(std::move(paragraph));
  }
  numberLinks(topic);
  enterTopicNames(names.get(), store);
  linkTargetWriter = linkTargetHook;
  store.storeTopic(&topic);
  linkNotes.clear();
  seekNonEmptyLine(source);
}

void enterTopicNames(const TContextName* names, THelpStore& store) {
  for (const TContextName* n = names; n != nullptr; n = n->nextName.get()) {
    defineName(n->name, n->context, *store.backingStream);
    store.noteContext(n->context);
  }
}
