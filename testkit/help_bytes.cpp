/*
 * Builds the expected bytes of help files from the inside out: le16 and le32 make the numbers,
 * record wraps fields into an object record, and topicRecord and indexRecord fill in those fields.
 * helpFile sets the finished records behind a 12-byte head and works out the positions that the
 * index holds.
 */
#include "testkit/help_bytes.h"

namespace testkit {

std::string le16(int value) {
  // 0x1234 gives the bytes 34 12. Higher bits are dropped, and -1 gives FF FF.
  return {static_cast<char>(value & 0xFF),
          static_cast<char>((value >> 8) & 0xFF)};
}

std::string le32(std::int64_t value) {
  return le16(static_cast<int>(value & 0xFFFF)) +
         le16(static_cast<int>((value >> 16) & 0xFFFF));
}

std::string recordStart(const std::string& className) {
  // The length is a single byte, so a class name can have at most 255 characters.
  return std::string("\x02\x5B") + static_cast<char>(className.size()) +
         className;
}

std::string record(const std::string& className, const std::string& fields) {
  return recordStart(className) + fields + "\x5D";
}

std::string topicRecord(const std::vector<Para>& paras,
                        const std::vector<Link>& links) {
  std::string fields = le16(static_cast<int>(paras.size()));
  for (const Para& p : paras)
    fields += le16(static_cast<int>(p.text.size())) + le16(p.wrap) + p.text;
  fields += le16(static_cast<int>(links.size()));
  for (const Link& l : links)
    fields += le16(l.target) + le16(l.startPos) + static_cast<char>(l.span);
  return record("THelpTopic", fields);
}

std::string indexRecord(const std::vector<std::int64_t>& slots) {
  std::string fields = le16(static_cast<int>(slots.size()));
  for (std::int64_t position : slots) fields += le32(position);
  return record("THelpIndex", fields);
}

std::string helpFile(const std::vector<std::string>& topics,
                     const std::map<int, int>& contexts) {
  std::vector<std::int64_t> positions;
  std::string body;
  for (const std::string& t : topics) {
    // Positions count from the start of the file, so the first topic is at 12.
    positions.push_back(12 + static_cast<std::int64_t>(body.size()));
    body += t;
  }
  // A highest context of 9 gives 19 / 10 * 10 = 10 slots, and 10 gives 20. Slots without a topic
  // stay -1.
  const int slotCount =
      contexts.empty() ? 0 : (contexts.rbegin()->first + 10) / 10 * 10;
  std::vector<std::int64_t> slots(static_cast<std::size_t>(slotCount), -1);
  for (const auto& [context, topic] : contexts)
    slots[static_cast<std::size_t>(context)] =
        positions[static_cast<std::size_t>(topic)];
  const std::string index = indexRecord(slots);
  const std::int64_t indexPos = 12 + static_cast<std::int64_t>(body.size());
  const std::int64_t length =
      indexPos + static_cast<std::int64_t>(index.size());
  // The first number leaves out the 8 bytes of the mark and of itself.
  return "MUPK" + le32(length - 8) + le32(indexPos) + body + index;
}

}  // namespace testkit
