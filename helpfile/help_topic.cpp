#include "helpfile/help_topic.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "helpfile/help_format.h"
#include "objstream/damage_report.h"
#include "objstream/object_reader.h"
#include "objstream/object_writer.h"

namespace {

constexpr TDataCheck check("help_topic");

}  // namespace

TLinkTargetWriter linkTargetWriter = nullptr;

THelpParagraph::THelpParagraph(std::string_view text, bool wrap)
    : wordWrap(wrap),
      textLen(static_cast<std::uint16_t>(text.size())),
      textBytes(std::make_unique_for_overwrite<char[]>(text.size())) {
  std::memcpy(textBytes.get(), text.data(), textLen);
}

std::string_view THelpParagraph::text() const {
  return {textBytes.get(), textLen};
}

THelpTopic::THelpTopic() = default;

THelpTopic::~THelpTopic() {
  releaseParagraphs();
}

TPersistent* THelpTopic::createEmpty() {
  return new (std::nothrow) THelpTopic;
}

void THelpTopic::releaseParagraphs() {
  // Freed in a loop rather than recursively: a loaded chain can be long.
  while (firstPara) {
    THelpParagraph* next = firstPara->nextPara;
    delete firstPara;
    firstPara = next;
  }
  lastPara = nullptr;
}

void THelpTopic::emptyCacheState() {
  cacheLine = emptyCache;
  cacheOffset = 0;
  cachePara = nullptr;
}

void THelpTopic::appendParagraph(std::unique_ptr<THelpParagraph> paragraph) {
  if (!paragraph) return;
  paragraph->nextPara = nullptr;
  THelpParagraph** end = lastPara != nullptr ? &lastPara->nextPara : &firstPara;
  while (*end) end = &(*end)->nextPara;
  lastPara = paragraph.release();
  *end = lastPara;
}

THelpParagraph* THelpTopic::takeParagraphs() {
  THelpParagraph* chain = firstPara;
  firstPara = lastPara = nullptr;
  emptyCacheState();
  return chain;
}

void THelpTopic::resizeLinks(int n) {
  n = std::clamp(n, 0, topicLinkLimit);
  if (n == linkCount) return;
  auto table = std::make_unique<THelpLink[]>(static_cast<size_t>(n));
  std::copy_n(links.get(), std::min<int>(n, linkCount), table.get());
  links = std::move(table);
  linkCount = static_cast<std::uint16_t>(n);
}

void THelpTopic::putLink(int index, const THelpLink& link) {
  if (index < 0 || index >= linkCount) return;
  links[static_cast<size_t>(index)] = link;
}

void THelpTopic::appendLink(const THelpLink& link) {
  const int count = linkCount;
  if (count == topicLinkLimit) return;
  resizeLinks(count + 1);
  links[static_cast<size_t>(count)] = link;
}

void layParagraphFields(char* at, std::uint16_t length, bool wrap) {
  at[0] = static_cast<char>(length & 0xFF);
  at[1] = static_cast<char>(length >> 8);
  at[2] = wrap ? 1 : 0;
  at[3] = 0;
}

void layLinkFields(char* at, const THelpLink& link) {
  const auto target = static_cast<std::uint16_t>(link.target);
  const auto startPos = static_cast<std::uint16_t>(link.startPos);
  at[0] = static_cast<char>(target & 0xFF);
  at[1] = static_cast<char>(target >> 8);
  at[2] = static_cast<char>(startPos & 0xFF);
  at[3] = static_cast<char>(startPos >> 8);
  at[4] = static_cast<char>(link.span);
}

// Mirrors loadFields, field by field. A link goes out field by field, its
// target through the hook, and is read back as one 5-byte block: the same
// bytes, since the hook writes exactly the 16-bit target.
void THelpTopic::storeFields(TObjWriter& writer) {
  int count = 0;
  for (const THelpParagraph* para = firstPara; para; para = para->nextPara) {
    ++count;
  }
  writer.put16(static_cast<std::uint16_t>(count));
  for (const THelpParagraph* para = firstPara; para; para = para->nextPara) {
    char fields[paragraphFieldsSize];
    layParagraphFields(fields, para->textLen, para->wordWrap);
    writer.putBlock(fields, sizeof fields);
    writer.putBlock(para->textBytes.get(), para->textLen);
  }
  writer.put16(linkCount);
  for (int i = 0; i < linkCount; ++i) {
    const THelpLink link = links[static_cast<size_t>(i)];
    if (linkTargetWriter) {
      linkTargetWriter(writer, link.target);
    } else {
      writer.put16(static_cast<std::uint16_t>(link.target));
    }
    writer.put16(static_cast<std::uint16_t>(link.startPos));
    writer.putByte(link.span);
  }
}

// Counts and lengths are checked against the bytes the stream still holds
// before anything is allocated for them: a damaged file ends in a report
// instead of a huge allocation or a read past the data. Where the stream
// cannot tell its size, the chain grows one paragraph at a time as the data
// arrives, no table is larger than a 16-bit count allows, and the first
// read that comes up short is the damage.
void* THelpTopic::loadFields(TObjReader& reader) {
  releaseParagraphs();
  const std::int64_t count = reader.get16();
  // Each paragraph takes at least its length and wrap fields.
  const TSizeCheck paragraphs(reader, count * 4);
  check(paragraphs.fits(), "paragraphs fit the data");
  // Linked through a tail pointer: a chain can hold 65535 paragraphs.
  THelpParagraph** tail = &firstPara;
  for (std::int64_t i = 0; i < count; ++i) {
    unsigned char fields[4];
    check(paragraphs.arrived(reader.getAll(fields, sizeof fields)),
          "paragraphs fit the data");
    auto para = std::make_unique<THelpParagraph>();
    para->textLen = static_cast<std::uint16_t>(fields[0] | fields[1] << 8);
    // The wrap flag is 16 bits; its low byte decides.
    para->wordWrap = fields[2] != 0;
    const TSizeCheck text(reader, para->textLen);
    check(text.fits(), "text fits the data");
    para->textBytes = std::make_unique_for_overwrite<char[]>(para->textLen);
    check(text.arrived(reader.getAll(para->textBytes.get(), para->textLen)),
          "text fits the data");
    lastPara = para.release();
    *tail = lastPara;
    tail = &lastPara->nextPara;
  }
  linkCount = reader.get16();
  const TSizeCheck linkTable(reader, std::int64_t{linkCount} * 5);
  check(linkTable.fits(), "links fit the data");
  links = std::make_unique<THelpLink[]>(linkCount);
  for (int i = 0; i < linkCount; ++i) {
    unsigned char bytes[5];
    check(linkTable.arrived(reader.getAll(bytes, sizeof bytes)),
          "links fit the data");
    THelpLink& link = links[static_cast<size_t>(i)];
    link.target = static_cast<std::int16_t>(bytes[0] | bytes[1] << 8);
    link.startPos = static_cast<std::int16_t>(bytes[2] | bytes[3] << 8);
    link.span = bytes[4];
  }
  lineWidth = 0;
  emptyCacheState();
  return this;
}
