/*
 * Turns a help file's records back into source text in two walks that share one name plan. The
 * survey walk settles the names, and the writing walk looks them up for each topic, so it must
 * come second. In both, a topic's links and paragraphs are stepped through side by side, with
 * offsets counted over the whole topic and then made relative to the paragraph at hand. Finished
 * topics gather in the writer's buffer and leave it in batches.
 */
#include "decompile/decompiler.h"

#include <algorithm>
#include <set>
#include <stdexcept>
#include <utility>
#include <vector>

#include "decompile/escape_search.h"
#include "decompile/source_writer.h"

namespace {

constexpr std::int64_t positionCycle = 65536;

// The source bytes gathered before they go to the sink.
constexpr std::size_t batchBytes = std::size_t{256} * 1024;

std::string topicLabel(const std::vector<TNamedContext>& names) {
  if (names.empty()) return "the topic without a name";
  return "topic " + names.front().name;
}

// The references of the topic, each with its offset from 0 in the topic
// text. A position known only modulo 65536 that would put a link inside
// the one before it lies a cycle further on; sharing the last character of
// the one before is koru's own doing (see TReferenceJoin).
std::vector<TReference> topicReferences(const THelpTopic& topic) {
  const std::vector<std::int64_t> positions = linkPositions(topic);
  std::vector<TReference> references(positions.size());
  std::int64_t end = 0;
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const THelpLink& link = topic.links[i];
    std::int64_t offset = positions[i] - 1;
    // After a link at 10 with span 3, end is 13: an offset of 12 shares the last character and
    // stays, while 11 moves on to 65547. After an empty link at 10, 9 stays. A link of one
    // character can't be shared, as both would start at the same place.
    const bool shares =
        i > 0 && offset == end - 1 &&
        (references[i - 1].span >= 2 || references[i - 1].span == 0);
    while (offset < end && !shares) offset += positionCycle;
    // Keeps the low 16 bits of the target, as surveyRecords does, so both name a context by the
    // same number.
    references[i] = {offset, link.span,
                     static_cast<std::uint16_t>(link.target)};
    end = offset + link.span;
  }
  return references;
}

// The text each link covers, or an empty one where it leaves its paragraph.
std::vector<std::string> linkTexts(const THelpTopic& topic,
                                   const std::vector<std::int64_t>& positions) {
  // One entry for each link, so that texts[i] belongs to topic.links[i]; links past the last
  // paragraph keep the empty text.
  std::vector<std::string> texts(positions.size());
  std::size_t next = 0;
  std::int64_t base = 0;
  for (const THelpParagraph* para = topic.firstPara;
       para != nullptr && next < positions.size(); para = para->nextPara) {
    const std::string_view text = para->text();
    const std::int64_t end = base + para->textLen;
    // A link that starts exactly at end belongs to the next paragraph, so next stays on it for the
    // following round.
    for (; next < positions.size() && positions[next] - 1 < end; ++next) {
      const auto at = static_cast<std::size_t>(positions[next] - 1 - base);
      const auto span = static_cast<std::size_t>(topic.links[next].span);
      if (at + span <= text.size()) texts[next] = text.substr(at, span);
    }
    base = end;
  }
  return texts;
}

void writeParagraphs(const THelpTopic& topic, TSourceWriter& writer) {
  std::vector<TReference> references = topicReferences(topic);
  std::size_t next = 0;
  std::int64_t base = 0;
  for (const THelpParagraph* para = topic.firstPara; para != nullptr;
       para = para->nextPara) {
    const std::int64_t end = base + para->textLen;
    const std::size_t first = next;
    // Offsets can step back by one, so the first reference at or past end need not be the last to
    // take. With end at 20, an empty reference at 20 followed by one at 19 both go to this
    // paragraph.
    const std::size_t last = lastBefore(references, next, end);
    for (; next < last; ++next) references[next].offset -= base;
    writer.paragraph(para->text(), para->wordWrap,
                     std::span(references).subspan(first, next - first), base);
    base = end;
  }
  // The references left over were never rebased, so the offset reported still counts from the
  // start of the topic.
  if (next < references.size())
    throw TInexpressible(references[next].offset,
                         "a reference past the end of the text");
}

}  // namespace

void checkLayout(const THelpReader& reader) {
  // The length field leaves out the first 8 bytes: a file of 1000 bytes must hold 992.
  if (reader.header().lengthField != reader.fileSize() - 8 ||
      reader.indexEnd() != reader.fileSize())
    throw reader.error(4,
                       "the length field or the index is not where koru "
                       "puts it");
  std::span<const std::int32_t> index = reader.index();
  std::size_t expected = 0;
  for (std::size_t c = 0; c < index.size(); ++c) {
    // The last slot in use decides: 9 gives 10, and 10 gives 20. With no slot in use expected
    // stays 0, and only an empty index passes.
    if (index[c] >= 0) expected = (c + 10) / 10 * 10;
    if (index[c] < -1)
      throw reader.error(reader.header().indexPosition,
                         "index entry " + std::to_string(c) + " holds " +
                             std::to_string(index[c]) +
                             ", neither a record offset nor -1");
  }
  if (index.size() != expected)
    throw reader.error(reader.header().indexPosition,
                       "the index has " + std::to_string(index.size()) +
                           " entries where koru writes " +
                           std::to_string(expected));
}

void surveyRecords(THelpReader& reader, TNamePlan& plan) {
  reader.forEachRecord([&](THelpRecord& record) {
    plan.noteRecord(record.offset);
    if (!plan.inventing()) return;
    const THelpTopic& topic = *record.topic;
    const std::vector<std::int64_t> positions = linkPositions(topic);
    std::vector<std::string> texts = linkTexts(topic, positions);
    for (std::size_t i = 0; i < texts.size(); ++i)
      plan.noteReference(static_cast<std::uint16_t>(topic.links[i].target),
                         texts[i]);
  });
  // Has to wait for the end of the walk, since references to a context can stand in records before
  // or after its own.
  plan.inventNames();
  plan.placeNames();
}

void decompileHelp(THelpReader& reader, TNamePlan& plan,
                   const TSourceSink& sink) {
  TSourceWriter writer(plan);
  // A set, because several contexts may share a record; being ordered, it also makes the lowest
  // unreached offset the one reported.
  std::set<std::int32_t> unvisited;
  for (const std::int32_t offset : reader.index())
    if (offset >= 0) unvisited.insert(offset);
  bool first = true;
  // Whole topics go to the sink a batch at a time, for fewer and larger
  // writes; what a failure leaves unfinished is not written.
  std::string& text = writer.text();
  std::size_t whole = 0;
  const auto sendWhole = [&]() {
    // Reset before the sink is called, so that if the sink throws, the handler below doesn't send
    // the same bytes again.
    const std::size_t size = std::exchange(whole, 0);
    if (size == 0) return;
    sink(std::string_view(text).substr(0, size));
    text.erase(0, size);
  };
  const auto writeTopic = [&](THelpRecord& record) {
    unvisited.erase(record.offset);
    const std::vector<TNamedContext> names = plan.namesFor(record.offset);
    try {
      if (names.empty()) {
        if (first) {
          writer.droppedFirstLine();
        } else {
          writer.emptyLine();
          writer.namelessTopicLine();
        }
      } else {
        if (!first) writer.emptyLine();
        writer.headerLine(plan.headerLine(record.offset));
      }
      writeParagraphs(*record.topic, writer);
    } catch (const TInexpressible& e) {
      throw reader.error(record.offset, topicLabel(names) + ": " + e.what() +
                                            " (text position " +
                                            std::to_string(e.position() + 1) +
                                            ")");
    } catch (const std::runtime_error& e) {
      // A THelpError goes on unchanged; other runtime errors gain the topic's label and record
      // offset.
      if (dynamic_cast<const THelpError*>(&e) != nullptr) throw;
      throw reader.error(record.offset, topicLabel(names) + ": " + e.what());
    }
    first = false;
    // Moves only once the topic is complete, so after a throw it still marks the end of the last
    // finished one.
    whole = text.size();
    if (whole >= batchBytes) sendWhole();
  };
  try {
    reader.forEachRecord(writeTopic);
    if (first) throw reader.error(12, "the file holds no topic");
    // Known only after the walk, so by then every topic has been composed and the handler still
    // sends those waiting.
    if (!unvisited.empty())
      throw reader.error(*unvisited.begin(),
                         "an index entry leads to no topic record");
  } catch (...) {
    sendWhole();
    throw;
  }
  writer.finish();
  sink(text);
}
