/*
 * Feeds the viewer from an open help file, reading one topic record at a time and laying out its
 * paragraphs on demand. Addresses name a record by offset, by context number or both, and the
 * offset wins when both are there. Two caches save reading: the end of the last record read, which
 * makes walking forward cheap, and a list of all record offsets and titles. That list is filled in
 * one pass when previousRecord or names first needs it.
 */
#include "viewer/interactive_source.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <unordered_set>
#include <utility>

#include "helpfile/help_format.h"
#include "helpfile/reference_spans.h"

namespace {

// A topic laid out paragraph by paragraph, each paragraph a block, so that
// only the topic's bytes are held and the lines of the paragraphs shown.
class THelpTopicBlocks : public TViewBlocks {
 public:
  // Runs through the lines of the whole topic once, but keeps only a start mark for each
  // paragraph; lines() makes the lines again when they are shown.
  THelpTopicBlocks(std::unique_ptr<THelpTopic> topic, int width)
      : topic_(std::move(topic)),
        width_(width),
        positions_(linkPositions(*topic_)),
        textLength_(topicTextLength(*topic_)) {
    // Where each paragraph begins and where the spanner stands at its
    // first line, so that any paragraph can be laid out on its own.
    TRefSpanner spanner(*topic_, positions_, textLength_);
    std::vector<TRefSpan> spans;
    std::int64_t base = 0;
    for (const THelpParagraph* para = topic_->firstPara; para != nullptr;
         para = para->nextPara) {
      // The mark is taken before any line of the paragraph is run, so that resuming from it gives
      // the same spans as coming through all the paragraphs before.
      blocks_.push_back({para, base, spanner.mark()});
      THelpLineCursor cursor(*para, base, width_);
      for (THelpLine line; cursor.next(line);) {
        // The spans are not used here; the call is made to bring the spanner past this line, ready
        // for the next mark.
        spanner.spansOf(line.position, cursor.lineEnd(),
                        static_cast<std::int64_t>(line.text.size()), spans);
      }
      // Paragraphs of 10, 5 and 7 bytes begin at 0, 10 and 15.
      base += para->textLen;
    }
  }

  int blockCount() const override { return static_cast<int>(blocks_.size()); }

  // Each call works with its own spanner and cursor, so blocks can be asked for in any order and
  // more than once.
  TViewLines lines(int block) const override {
    const TBlock& at = blocks_[static_cast<std::size_t>(block)];
    TRefSpanner spanner(*topic_, positions_, textLength_);
    spanner.resume(at.spanner);
    std::vector<TRefSpan> spans;
    TViewLines view;
    THelpLineCursor cursor(*at.para, at.base, width_);
    for (THelpLine line; cursor.next(line);) {
      view.lines.emplace_back(line.text);
      view.positions.push_back(line.position);
      spanner.spansOf(line.position, cursor.lineEnd(),
                      static_cast<std::int64_t>(line.text.size()), spans);
      // Added for a line without references too, so that lines, positions and spans keep one entry
      // each for every line.
      std::vector<TViewSpan>& pieces = view.spans.emplace_back();
      for (const TRefSpan& span : spans) {
        pieces.push_back({span.reference, span.begin, span.end});
      }
    }
    return view;
  }

 private:
  struct TBlock {
    // Points into the topic that topic_ owns, so it is valid only as long as this object.
    const THelpParagraph* para;
    std::int64_t base;    // text bytes in the paragraphs before it
    std::size_t spanner;  // where the spanner stands at its first line
  };

  // Must stay declared before positions_ and textLength_: members are initialized in this order,
  // and those two read *topic_.
  std::unique_ptr<THelpTopic> topic_;
  int width_;
  std::vector<std::int64_t> positions_;
  std::int64_t textLength_;
  std::vector<TBlock> blocks_;
};

}  // namespace

THelpViewSource::THelpViewSource(THelpReader& reader,
                                 const TSymbolFile* symbols,
                                 const THelpTitles& titles,
                                 const TTextDecoder& decoder)
    : reader_(reader), symbols_(symbols), titles_(titles), decoder_(decoder) {
  const std::span<const std::int32_t> index = reader_.index();
  // Goes from the highest context down, so that the lowest one is stored last and wins: if 2 and 7
  // both lead to offset 300, contextAt_[300] ends as 2. Entries of 0 or below lead to no record
  // and are left out.
  for (std::size_t c = index.size(); c-- > 0;) {
    if (index[c] > 0) contextAt_[index[c]] = static_cast<int>(c);
  }
}

TTopicAddress THelpViewSource::recordAddress(std::int32_t offset) const {
  const auto found = contextAt_.find(offset);
  return {found == contextAt_.end() ? -1 : found->second, offset, false};
}

TViewTopic THelpViewSource::layout(const TTopicAddress& address, int width) {
  TViewTopic view;
  std::unique_ptr<THelpTopic> topic;
  std::int32_t offset = -1;
  // The offset comes first because a record reached by walking the file may have no context that
  // leads to it.
  if (address.offset >= 0 && !address.missing) {
    offset = static_cast<std::int32_t>(address.offset);
  } else if (address.context >= 0) {
    offset = reader_.topicPosition(address.context);
  }
  if (offset > 0) {
    THelpRecord record = reader_.recordAt(offset);
    // Remembered for nextRecord, which can then step on from this topic without reading it again.
    lastOffset_ = record.offset;
    lastEnd_ = record.end;
    topic = std::move(record.topic);
    view.address = {address.context, offset, false};
    // An address that came with an offset alone gets its context from the index, or keeps -1 when
    // none leads there.
    if (view.address.context < 0) view.address = recordAddress(offset);
    view.title = titles_.of(*topic, offset).text;
  } else {
    // The help model's own topic for a context without one.
    topic = reader_.fetchTopic(-1);
    // The context that was asked for is kept, with no offset, and the address is marked missing.
    view.address = {address.context, -1, true};
  }
  // The targets have to be copied out here, before the topic is moved into the blocks below.
  for (int i = 0; i < topic->linkCount; ++i) {
    view.targets.push_back(topic->links[static_cast<std::size_t>(i)].target);
  }
  view.blocks = std::make_shared<THelpTopicBlocks>(std::move(topic), width);
  return view;
}

TTopicAddress THelpViewSource::firstTopic() {
  if (reader_.header().indexPosition <= THelpReader::firstRecordOffset) {
    return {0, -1, false};  // no records: the "no help" topic of context 0
  }
  return recordAddress(THelpReader::firstRecordOffset);
}

// Lines are cut only at white space or inside long fixed lines, so text
// without white space that a line shows is in the bytes of one paragraph.
// Other bytes beyond ASCII may decode to a character whose lower case is
// ASCII; the bound blank of references never does.
bool THelpViewSource::mayHold(const TTopicAddress& address,
                              std::u32string_view folded) {
  // Only false is a firm answer, which lets the caller skip the topic; true means no more than
  // that it has to be searched in full. Without a record to look at, or with nothing to look for,
  // the answer is therefore true.
  if (address.offset < 0 || address.missing || folded.empty()) return true;
  std::string needle;
  for (char32_t ch : folded) {
    // White space may match across a line break and other characters need decoding, so a plain
    // byte search could miss them: "two words" gives true at its blank.
    if (ch <= U' ' || ch >= 0x7F) return true;
    needle.push_back(static_cast<char>(ch));
  }
  const THelpRecord record =
      reader_.recordAt(static_cast<std::int32_t>(address.offset));
  // A search that goes on with nextRecord from here finds the end already known.
  lastOffset_ = record.offset;
  lastEnd_ = record.end;
  const auto sameLetter = [](char a, char b) {
    // Only the byte of the text is lowered; the needle must come in folded. The cast is needed
    // because tolower is undefined for negative values other than EOF.
    return std::tolower(static_cast<unsigned char>(a)) == b;
  };
  for (const THelpParagraph* para = record.topic->firstPara; para != nullptr;
       para = para->nextPara) {
    const std::string_view text = para->text();
    const auto beyondAscii = [](char byte) {
      return static_cast<unsigned char>(byte) >= 0x80 && byte != boundBlank;
    };
    if (std::any_of(text.begin(), text.end(), beyondAscii)) return true;
    if (std::search(text.begin(), text.end(), needle.begin(), needle.end(),
                    sameLetter) != text.end()) {
      return true;
    }
  }
  return false;
}

std::optional<TTopicAddress> THelpViewSource::nextRecord(
    const TTopicAddress& address) {
  std::int32_t next = THelpReader::firstRecordOffset;
  if (address.offset >= 0) {
    const auto offset = static_cast<std::int32_t>(address.offset);
    // Reads the record only for its end, and only when it is not the one read last.
    if (offset != lastOffset_) {
      lastEnd_ = reader_.recordAt(offset).end;
      lastOffset_ = offset;
    }
    next = lastEnd_;
  }
  // The records end where the index begins.
  if (next >= reader_.header().indexPosition) return {};
  return recordAddress(next);
}

void THelpViewSource::walkRecords() {
  // An empty list stands for "not walked yet", so a file without records is walked on each call,
  // which adds nothing.
  if (!recordOffsets_.empty()) return;
  reader_.forEachRecord([&](const THelpRecord& record) {
    recordOffsets_.push_back(record.offset);
    recordTitles_.push_back(titles_.of(*record.topic, record.offset).text);
  });
}

std::optional<TTopicAddress> THelpViewSource::previousRecord(
    const TTopicAddress& address) {
  walkRecords();
  // An address without an offset counts as lying behind the last record, so going back from it
  // gives that one. With records at 100, 250 and 400, it leads to 400, while 250 leads to 100 and
  // 100 to nothing.
  auto at = recordOffsets_.end();
  if (address.offset >= 0) {
    at = std::lower_bound(recordOffsets_.begin(), recordOffsets_.end(),
                          static_cast<std::int32_t>(address.offset));
  }
  if (at == recordOffsets_.begin()) return {};
  return recordAddress(*std::prev(at));
}

std::vector<TTopicName> THelpViewSource::names() {
  walkRecords();
  const auto titleOf = [&](int context) {
    const auto at =
        std::lower_bound(recordOffsets_.begin(), recordOffsets_.end(),
                         reader_.topicPosition(context));
    if (at == recordOffsets_.end() || *at != reader_.topicPosition(context))
      return std::string();
    // Titles and offsets were pushed in pairs, so one index serves both lists.
    return recordTitles_[static_cast<std::size_t>(at - recordOffsets_.begin())];
  };
  std::vector<TTopicName> listed;
  std::unordered_set<int> named;
  if (symbols_ != nullptr) {
    for (const TSymbol& symbol : symbols_->symbols()) {
      // Names whose context has no topic are left out. A context with several names gets one entry
      // for each of them.
      if (reader_.topicPosition(symbol.context) <= 0) continue;
      listed.push_back({symbol.name, symbol.context, titleOf(symbol.context)});
      named.insert(symbol.context);
    }
  }
  // Contexts without a name are still listed, with an empty one; the set keeps those already
  // listed by name from coming twice.
  for (int context : reader_.contexts()) {
    if (!named.contains(context))
      listed.push_back({"", context, titleOf(context)});
  }
  return listed;
}

std::optional<int> THelpViewSource::contextOf(std::string_view name) {
  const int context = symbols_ ? symbols_->contextOf(name) : -1;
  if (context < 0) return {};
  return context;
}

std::string THelpViewSource::nameOf(int context) {
  if (symbols_ == nullptr) return {};
  const std::vector<std::string> names = symbols_->namesOf(context);
  return names.empty() ? std::string() : names.front();
}

std::u32string THelpViewSource::decode(std::string_view bytes,
                                       bool inReference) {
  std::u32string text;
  text.reserve(bytes.size());
  for (std::size_t at = 0; at < bytes.size();) {
    // ASCII is itself in every encoding.
    const auto byte = static_cast<unsigned char>(bytes[at]);
    if (byte < 0x80) {
      text.push_back(byte);
      ++at;
    } else {
      // The decoder moves `at` past the bytes it takes; the loop depends on that, as it does not
      // step here itself.
      text.push_back(decoder_.next(bytes, at, inReference));
    }
  }
  return text;
}
