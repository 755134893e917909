/*
 * Opens a help file, checks its header and gives out its index and topics, then cuts topics into
 * display lines with their links placed. Both constructors lead through open() to openStore(),
 * which reads the header and passes the stream on to the store; later topic reads go through
 * recordAt() to readRecord() on that same stream. The stream's position is shared state: the end
 * of a record is taken from it directly after the read. Layout needs no file, only a topic in
 * memory: linkPositions() restores the full link positions, THelpLineCursor cuts the lines, and
 * THelpLayout matches the two.
 */
#include "helpfile/help_reader.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <numeric>

#include "helpfile/help_store.h"
#include "helpfile/line_cut.h"
#include "helpfile/memory_guard.h"
#include "helpfile/reader_endings.h"
#include "platform/file_handle.h"

namespace {

std::string composeMessage(const std::string& file, std::int64_t offset,
                           const std::string& text) {
  std::string message;
  if (!file.empty()) message = file + ": ";
  // Offset 0 is a real place, used for a wrong signature, so only negative offsets are left out.
  if (offset >= 0) message += "offset " + std::to_string(offset) + ": ";
  return message + text;
}

}  // namespace

THelpError::THelpError(const std::string& file, std::int64_t offset,
                       const std::string& text)
    : std::runtime_error(composeMessage(file, offset, text)),
      fileName(file),
      at(offset),
      problem(text) {}

THelpError THelpReader::error(std::int64_t offset,
                              const std::string& text) const {
  return THelpError(fileName, offset, text);
}

THelpReader::THelpReader(const std::string& path) {
  // The guard gets path and not fileName, because the copy into fileName happens inside it and can
  // itself run out of memory.
  guardMemory(path, "open it", [&] {
    fileName = path;
    TFileOpenRequest readOnly;
    readOnly.read = true;
    readOnly.regularOnly = true;
    const TFileHandle handle = fileHandleOpen(fileName.c_str(), readOnly);
    if (handle == invalidFileHandle) {
      // The open refuses FIFOs and devices with EINVAL: a help file is read
      // by position, and they cannot be repositioned.
      const char* why =
          errno == EINVAL ? "not a regular file" : std::strerror(errno);
      throw error(-1, std::string("cannot be read (") + why + ")");
    }
    open(handle);
  });
}

THelpReader::THelpReader(const std::string& name, TFileHandle handle) {
  guardMemory(name, "open it", [&] {
    fileName = name;
    open(handle);
  });
}

void THelpReader::open(TFileHandle handle) {
  // No stream exists yet, hence the null; watch() supplies it as soon as it is built.
  TReaderEndings endings(*this, nullptr, "help file header");
  // Outside the step, so that a failure inside it is located on the stream.
  std::unique_ptr<TObjFileStream> stream;
  endings.run([&] {
    stream = std::make_unique<TObjFileStream>(handle);
    endings.watch(stream.get());
    openStore(stream, endings);
  });
}

void THelpReader::openStore(std::unique_ptr<TObjFileStream>& stream,
                            TReaderEndings& endings) {
  const TFileHandle handle = stream->fileBuffer()->handle();
  size = fileHandleLength(handle);
  // Checked before the three reads below, which need 12 bytes: a file of 11 is refused here.
  if (size < firstRecordOffset) {
    throw error(-1, "not a help file (" + std::to_string(size) +
                        " bytes, shorter than a header)");
  }
  head.signature = stream->get32();
  head.lengthField = static_cast<std::int32_t>(stream->get32());
  head.indexPosition = static_cast<std::int32_t>(stream->get32());
  if (head.signature != helpFileMagic) {
    throw error(0, "not a help file (no signature)");
  }
  // An index at 12 is accepted and means that the file has no topic records; one at the file's
  // length would have no bytes left to read.
  if (head.indexPosition < firstRecordOffset || head.indexPosition >= size) {
    throw error(8, "index position " + std::to_string(head.indexPosition) +
                       " lies outside the file");
  }
  endings.about("index record at " + std::to_string(head.indexPosition));
  // The stream is released only after the store is built. Released earlier, it would leak if
  // allocating the store failed.
  store = std::make_unique<THelpStore>(stream.get());
  static_cast<void>(stream.release());  // the store owns it now
  // Building the store has just read the index record, so the read position is its end. This must
  // come before any other read moves the stream.
  indexRecordEnd = store->backingStream->tellGet();
}

// Defined here, where THelpStore is a complete type; the header only declares it, and unique_ptr
// needs the full type to delete it.
THelpReader::~THelpReader() = default;

// The span views the store's own table, so it must not outlive the reader.
std::span<const std::int32_t> THelpReader::index() const {
  const THelpIndex& table = *store->topicIndex;
  return {table.topicPos.get(), table.slotCount};
}

std::vector<int> THelpReader::contexts() const {
  return guardMemory(fileName, "list the contexts",
                     [&] { return listContexts(); });
}

std::vector<int> THelpReader::listContexts() const {
  std::vector<int> found;
  const std::span<const std::int32_t> table = index();
  for (std::size_t c = 0; c < table.size(); ++c) {
    // Position 0 counts as no topic, just like -1; fetchTopic() draws the same line.
    if (table[c] > 0) found.push_back(static_cast<int>(c));
  }
  return found;
}

std::int32_t THelpReader::topicPosition(int context) const {
  return store->topicIndex->topicPosition(context);
}

std::unique_ptr<THelpTopic> THelpReader::fetchTopic(int context) {
  const std::int32_t position = topicPosition(context);
  if (position <= 0) {
    return guardMemory(fileName, "read a topic", [] {
      return std::unique_ptr<THelpTopic>(THelpStore::missingTopic());
    });
  }
  // Only the topic leaves the temporary record; its offset and end are dropped.
  return std::move(recordAt(position).topic);
}

THelpRecord THelpReader::recordAt(std::int32_t offset) {
  return guardMemory(fileName, "read a topic",
                     [&] { return readRecord(offset); });
}

THelpRecord THelpReader::readRecord(std::int32_t offset) {
  // With the index at 200, offsets 12 to 199 pass.
  if (offset < firstRecordOffset || offset >= head.indexPosition) {
    throw error(offset, "no topic record here (topic records lie between " +
                            std::to_string(firstRecordOffset) + " and the " +
                            "index at " + std::to_string(head.indexPosition) +
                            ")");
  }
  TReaderEndings endings(*this, store->backingStream,
                         "topic record at " + std::to_string(offset));
  THelpRecord record;
  record.offset = offset;
  endings.run([&] { record.topic.reset(store->topicAt(offset)); });
  // forEachRecord() takes this as the start of the next record, so nothing may move the stream
  // between the read and this line.
  record.end = store->backingStream->tellGet();
  return record;
}

std::unique_ptr<THelpTopic> THelpReader::firstTopic() {
  // openStore() refuses an index position below 12, so this is the case of an index directly after
  // the header.
  if (head.indexPosition <= firstRecordOffset) return nullptr;
  return std::move(recordAt(firstRecordOffset).topic);
}

void THelpReader::recordOverrunsIndex(const THelpRecord& record) const {
  throw error(record.offset, "topic record runs past the index at " +
                                 std::to_string(head.indexPosition) +
                                 " (it ends at " + std::to_string(record.end) +
                                 ")");
}

namespace {

// Rebuilds each position from its low 16 bits by going forward from the link before. With previous
// 65530 and a stored 4, ahead is (4 - 65530 + 65536) % 65536 = 10 and the position 65540. Without
// the step back after an empty link, one at 50 followed by a link at 49 would put the second at
// 65585. The step never goes below 1, the first position.
std::vector<std::int64_t> unwrapLinkPositions(const THelpTopic& topic) {
  std::vector<std::int64_t> positions;
  positions.reserve(topic.linkCount);
  std::int64_t previous = 1;
  for (int i = 0; i < topic.linkCount; ++i) {
    const THelpLink& link = topic.links[static_cast<size_t>(i)];
    // The stored start is signed; as unsigned, -32768 becomes 32768 again.
    const auto stored = static_cast<std::uint16_t>(link.startPos);
    const std::int64_t ahead = (stored - previous % 65536 + 65536) % 65536;
    const std::int64_t position = previous + ahead;
    positions.push_back(position);
    // The compiler's scan resumes at the character before an empty link,
    // so the next link may begin there.
    previous =
        std::max<std::int64_t>(1, link.span == 0 ? position - 1 : position);
  }
  return positions;
}

}  // namespace

std::vector<std::int64_t> linkPositions(const THelpTopic& topic) {
  // A topic does not know its file, so the message carries no name.
  return guardMemory({}, "place the links",
                     [&] { return unwrapLinkPositions(topic); });
}

std::int64_t topicTextLength(const THelpTopic& topic) {
  // 64 bits, since 65535 paragraphs with 16-bit lengths can add up to more than a signed 32-bit
  // integer holds.
  std::int64_t length = 0;
  for (const THelpParagraph* para = topic.firstPara; para;
       para = para->nextPara) {
    length += para->textLen;
  }
  return length;
}

THelpLayout::THelpLayout(const THelpTopic& topic, int width)
    : lineWidth(width < 0 ? 0 : width) {
  guardMemory({}, "lay out the topic", [&] { layOut(topic); });
}

void THelpLayout::layOut(const THelpTopic& topic) {
  const std::vector<std::int64_t> positions = linkPositions(topic);
  allRefs.resize(positions.size());
  for (std::size_t i = 0; i < positions.size(); ++i) {
    const THelpLink& link = topic.links[i];
    allRefs[i] = {static_cast<int>(i), 0,           0,
                  link.span,           link.target, positions[i]};
  }
  // Each link is placed once, on the first line that reaches it, in the
  // order of its position: koru's scan can write a link one position
  // before the empty one before it, and a run of empty links steps back
  // one position each.
  std::vector<std::size_t> byPosition(allRefs.size());
  std::iota(byPosition.begin(), byPosition.end(), std::size_t{0});
  // Stable, so that links at equal positions keep their link order.
  std::stable_sort(byPosition.begin(), byPosition.end(),
                   [&](std::size_t a, std::size_t b) {
                     return allRefs[a].position < allRefs[b].position;
                   });
  // Carries over from line to line, which is what makes this one pass: a placed link is not looked
  // at again.
  std::size_t next = 0;
  THelpLineCursor cursor(topic, lineWidth);
  for (THelpLine line; cursor.next(line);) {
    allLines.push_back(line);
    // Link positions count from 1 and lineEnd() from 0, so "<=" takes exactly the links up to the
    // line's last character. If the first line takes 10 characters, a link at 11 waits for the
    // next line, which has position 10, and gets column 11 - 10 - 1 = 0.
    for (; next < byPosition.size() &&
           allRefs[byPosition[next]].position <= cursor.lineEnd();
         ++next) {
      THelpReference& ref = allRefs[byPosition[next]];
      ref.line = static_cast<int>(allLines.size());
      ref.column = static_cast<int>(ref.position - line.position - 1);
    }
  }
}

THelpLineCursor::THelpLineCursor(const THelpTopic& topic, int width)
    : para(topic.firstPara), lineWidth(width < 0 ? 0 : width) {}

// Starting base at the paragraph's place in the topic makes line positions count over the whole
// topic text.
THelpLineCursor::THelpLineCursor(const THelpParagraph& paragraph,
                                 std::int64_t start, int width)
    : para(&paragraph),
      lineWidth(width < 0 ? 0 : width),
      base(start),
      alone(true) {}

bool THelpLineCursor::next(THelpLine& line) {
  // Passed and empty paragraphs hold no lines.
  while (para != nullptr && offset >= para->textLen) {
    // Stops before nextPara is followed, as the paragraph is still linked to the rest of its
    // topic.
    if (alone) return false;
    // lineEnd() is unchanged by this step: the passed length moves from offset into base.
    base += para->textLen;
    para = para->nextPara;
    offset = 0;
  }
  if (para == nullptr) return false;
  const TLineCut cut = cutLine(*para, offset, lineWidth);
  line.text = std::string_view(para->textBytes.get() + offset,
                               static_cast<size_t>(cut.shown));
  // Taken before offset advances, since it is the line's start. The advance uses cut.length and
  // not cut.shown, so that white space or a line feed taken by the line but not shown is passed
  // too.
  line.position = base + offset;
  offset += cut.length;
  return true;
}
