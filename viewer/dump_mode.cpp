// --dump, text form (one line per item, indented by what it belongs to):
//
//   help file guide.HLP, 5678 bytes
//   header: signature MUPK, length field 5670, index at 5000
//   topic at 12 to 345, contexts 1, 2 (Guide, Contents)
//     paragraph 1: wrapped, 15 bytes: "The koru guide "
//     paragraph 2: fixed, 20 bytes: "\n Topic headers\n"
//     link 0: target 4, start 25, span 7: "Headers"
//   index at 5000 to 5678, 20 slots
//     context 1: 12
//
// Texts are quoted with \n, \t, \r, \", \\, \xHH for bytes that are
// control characters or not text in the encoding and \uHHHH for the
// bidirectional controls, which would reorder the line. A link whose position
// is not its stored start (topics past 32767 bytes) shows "start S (position
// P)"; a target that was never defined shows "target -1 (never defined)".
// --json gives the same as one JSON object, each text decoded beside its
// bytes in hex, its values written by the JSON library with every character
// that is not printable ASCII as an escape (so no control reaches a
// terminal), the punctuation between them as it goes, so that a large file
// is never held whole. On a large file the JSON of batches of topics is
// made on helper threads and written in the file's order.

#include "viewer/dump_mode.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "platform/processors.h"
#include "viewer/dump_writer.h"
#include "viewer/ordered_work.h"

namespace {

// The JSON form spreads its topics over helper threads on a file with at
// least this many bytes of topics: below it, starting them takes longer
// than they save. The text form is made faster than the main thread reads
// the records, so threads gain it nothing.
constexpr std::int32_t threadedSize = std::int32_t{1} << 20;
// More threads than this gain little, while each holds its batches.
constexpr unsigned mostThreads = 8;
// Topics are formatted in batches of about this many bytes of records; a
// larger topic is cut into pieces of about this many bytes of text.
constexpr std::size_t batchSize = std::size_t{1} << 16;
// The room made for the text of a batch: its JSON is about 3.5 times its
// bytes when little of the text needs escapes.
constexpr std::size_t batchTextSize = 4 * batchSize;
// What a link weighs beside its text, for cutting a topic into pieces.
constexpr std::size_t linkWeight = 64;

struct TBatch {
  std::vector<TDumpPiece> pieces;
  std::string text;
};

class TDumper {
 public:
  TDumper(TViewSession& session, bool json)
      : view(session),
        asJson(json),
        contexts(contextsByPosition(session.reader())),
        writer(session.decoder(), json) {
    writer.spillTo(stdout);
  }

  void run() {
    THelpReader& reader = view.reader();
    writer.header(reader);
    writer.flush();
    const unsigned processors = std::min(usableProcessors(), mostThreads);
    const bool threaded = asJson && processors > 1 &&
                          reader.header().indexPosition >= threadedSize;
    TOrderedWork work(threaded ? processors : 0,
                      2 * std::size_t{processors} * batchSize);
    helpers.resize(std::max(work.threads(), 1U));
    topics(work);
    writer.index(reader, anyTopic);
    writer.flush();
  }

 private:
  void topics(TOrderedWork& work) {
    auto batch = std::make_shared<TBatch>();
    std::size_t batchBytes = 0;
    const auto handOver = [&] {
      if (batch->pieces.empty()) return;
      batch->text = takeBuffer();
      work.add([this, batch](unsigned thread) { format(thread, *batch); },
               [this, batch] { write(*batch); }, batchBytes);
      batch = std::make_shared<TBatch>();
      batchBytes = 0;
    };
    const auto add = [&](TDumpPiece piece, std::size_t bytes) {
      if (batchBytes > 0 && batchBytes + bytes > batchSize) handOver();
      batch->pieces.push_back(std::move(piece));
      batchBytes += bytes;
    };
    try {
      view.reader().forEachRecord([&](THelpRecord& record) {
        const auto size = static_cast<std::size_t>(record.end - record.offset);
        const std::shared_ptr<const TDumpTopic> topic = describe(record);
        if (size <= batchSize) {
          add({topic, 0, topic->items()}, size);
          return;
        }
        // A large topic goes in pieces, so that its text is never held
        // whole and its pieces are made at once.
        const std::size_t paragraphs = topic->paragraphs.size();
        std::size_t from = 0;
        std::size_t bytes = 0;
        for (std::size_t i = 0; i < topic->items(); ++i) {
          bytes += i < paragraphs
                       ? topic->paragraphs[i]->textLen
                       : topic->record.topic->links[i - paragraphs].span +
                             linkWeight;
          if (bytes >= batchSize) {
            add({topic, from, i + 1}, bytes);
            from = i + 1;
            bytes = 0;
          }
        }
        if (from < topic->items() || topic->items() == 0)
          add({topic, from, topic->items()}, bytes);
      });
    } catch (...) {
      // The topics before a damaged record are written before its error,
      // unless one of them failed first.
      handOver();
      work.finishAll();
      throw;
    }
    handOver();
    work.finishAll();
  }

  std::shared_ptr<const TDumpTopic> describe(THelpRecord& record) {
    auto topic = std::make_shared<TDumpTopic>(std::move(record));
    topic->first = !anyTopic;
    anyTopic = true;
    if (const auto found = contexts.find(topic->record.offset);
        found != contexts.end()) {
      topic->contexts = found->second;
      // The symbol file is read here, at the first topic with a context.
      if (const TSymbolFile* symbols = view.symbols()) {
        for (const int c : topic->contexts) {
          for (std::string& n : symbols->namesOf(c))
            topic->names.push_back(std::move(n));
        }
      }
    }
    return topic;
  }

  // Perhaps on a helper thread: the batch's topics through the thread's
  // own writer.
  void format(unsigned thread, TBatch& batch) {
    std::unique_ptr<TDumpWriter>& mine = helpers[thread];
    if (!mine) mine = std::make_unique<TDumpWriter>(view.decoder(), asJson);
    mine->writeInto(batch.text);
    for (const TDumpPiece& piece : batch.pieces) mine->piece(piece);
  }

  // On the main thread, in the file's order. The topics are freed here,
  // by the thread that made them, which is cheaper than by another.
  void write(TBatch& batch) {
    std::fwrite(batch.text.data(), 1, batch.text.size(), stdout);
    batch.pieces.clear();
    giveBack(std::move(batch.text));
  }

  // The buffers for the batches' text are made and kept by the main
  // thread: what a helper thread allocates goes to a heap of that thread's,
  // which keeps it.
  std::string takeBuffer() {
    if (buffers.empty()) {
      std::string buffer;
      buffer.reserve(batchTextSize);
      return buffer;
    }
    std::string buffer = std::move(buffers.back());
    buffers.pop_back();
    return buffer;
  }

  void giveBack(std::string buffer) {
    // One that grew for an unusual batch gives its room back.
    if (buffer.capacity() > 2 * batchTextSize) return;
    buffer.clear();
    buffers.push_back(std::move(buffer));
  }

  TViewSession& view;
  bool asJson;
  TContextsByPosition contexts;
  TDumpWriter writer;  // the main thread's, which writes as it goes
  std::vector<std::unique_ptr<TDumpWriter>> helpers;  // one per thread
  std::vector<std::string> buffers;                   // not in use
  bool anyTopic = false;
};

}  // namespace

int runDump(TViewSession& session, const TViewOptions& options) {
  TDumper(session, options.json).run();
  return 0;
}
