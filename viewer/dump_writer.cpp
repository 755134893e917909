#include "viewer/dump_writer.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdint>
#include <cstring>

#include <nlohmann/json.hpp>

#include "helpfile/help_format.h"
#include "util/control_escape.h"

namespace {

using TJson = nlohmann::ordered_json;

// The text is written out once it holds this much, in writes this large.
constexpr std::size_t spillSize = std::size_t{1} << 16;

template <class Number>
void appendNumber(Number n, std::string& out) {
  std::array<char, 24> digits{};
  const auto end = std::to_chars(digits.begin(), digits.end(), n).ptr;
  out.append(digits.begin(), end);
}

constexpr std::string_view hexDigits = "0123456789ABCDEF";

// Whether a byte is printable ASCII that the text form's quoting leaves as
// it is, and that is itself in every encoding.
constexpr std::array<bool, 256> plainBytes = [] {
  std::array<bool, 256> plain{};
  for (int b = ' '; b < 0x7F; ++b) plain[static_cast<std::size_t>(b)] = true;
  plain['"'] = false;
  plain['\\'] = false;
  return plain;
}();

// Where the run of plain bytes from `at` ends.
std::size_t plainRun(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && plainBytes[static_cast<unsigned char>(bytes[at])])
    ++at;
  return at;
}

// The text form's quoting.
void appendQuoted(std::string_view bytes, const TTextDecoder& decoder,
                  bool inReference, std::string& out) {
  out += '"';
  for (std::size_t at = 0; at < bytes.size();) {
    if (const std::size_t plain = plainRun(bytes, at); plain > at) {
      out.append(bytes.substr(at, plain - at));
      at = plain;
      continue;
    }
    const std::size_t from = at;
    const char32_t c = decoder.next(bytes, at, inReference);
    const bool literalReplacement = bytes.substr(from, 3) == "\xEF\xBF\xBD";
    if (c == '\n') {
      out += "\\n";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (isBidiControl(c)) {
      appendEscape(c, out);
    } else if (TTextDecoder::shown(c) != c ||
               (c == TTextDecoder::replacement && !literalReplacement)) {
      for (std::size_t i = from; i < at; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out += "\\x";
        out += hexDigits[b >> 4];
        out += hexDigits[b & 15];
      }
    } else {
      TTextDecoder::appendUtf8(c, out);
    }
  }
  out += '"';
}

// Where the run of bytes below 0x80 from `at` ends, found eight at a time.
std::size_t asciiRun(std::string_view bytes, std::size_t at) {
  constexpr std::uint64_t highBits = 0x8080808080808080;
  for (std::uint64_t eight = 0; at + sizeof eight <= bytes.size();
       at += sizeof eight) {
    std::memcpy(&eight, bytes.data() + at, sizeof eight);
    if (eight & highBits) break;
  }
  while (at < bytes.size() && static_cast<unsigned char>(bytes[at]) < 0x80)
    ++at;
  return at;
}

// The text decoded in the file's encoding. A byte below 0x80 is itself in
// every encoding, and the bound blank is not one of them.
void appendDecoded(std::string_view bytes, const TTextDecoder& decoder,
                   bool inReference, std::string& out) {
  for (std::size_t at = 0; at < bytes.size();) {
    if (const std::size_t ascii = asciiRun(bytes, at); ascii > at) {
      out.append(bytes.substr(at, ascii - at));
      at = ascii;
      continue;
    }
    TTextDecoder::appendUtf8(decoder.next(bytes, at, inReference), out);
  }
}

// The two hex digits of every byte, as one table look-up each.
constexpr std::array<std::array<char, 2>, 256> hexPairs = [] {
  std::array<std::array<char, 2>, 256> pairs{};
  for (std::size_t b = 0; b < 256; ++b)
    pairs[b] = {hexDigits[b >> 4], hexDigits[b & 15]};
  return pairs;
}();

void assignHex(std::string_view bytes, std::string& hex) {
  hex.resize(2 * bytes.size());
  char* at = hex.data();
  for (const char c : bytes) {
    std::memcpy(at, hexPairs[static_cast<unsigned char>(c)].data(), 2);
    at += 2;
  }
}

// A name's bytes, each taken as the character of its number.
std::string byteCharacters(const std::string& name) {
  std::string out;
  for (const char c : name)
    TTextDecoder::appendUtf8(static_cast<unsigned char>(c), out);
  return out;
}

void appendJoined(std::span<const int> numbers, std::string& out) {
  for (std::size_t i = 0; i < numbers.size(); ++i) {
    if (i > 0) out += ", ";
    appendNumber(numbers[i], out);
  }
}

}  // namespace

TDumpTopic::TDumpTopic(THelpRecord&& taken)
    : record(std::move(taken)), positions(linkPositions(*record.topic)) {
  std::int64_t base = 0;
  for (const THelpParagraph* para = record.topic->firstPara; para;
       para = para->nextPara) {
    paragraphs.push_back(para);
    starts.push_back(base);
    base += para->textLen;
  }
}

std::string TDumpTopic::linkText(std::size_t link) const {
  std::string text;
  const std::int64_t from = positions[link] - 1;
  const std::int64_t to = from + record.topic->links[link].span;
  // Each paragraph's start is known, so the text of a link is found
  // without walking the paragraphs before it.
  auto at = std::upper_bound(starts.begin(), starts.end(), from);
  if (at != starts.begin()) --at;
  for (auto i = static_cast<std::size_t>(at - starts.begin());
       i < paragraphs.size() && starts[i] < to; ++i) {
    const std::int64_t base = starts[i];
    const std::int64_t end = base + paragraphs[i]->textLen;
    if (end <= from) continue;
    const std::int64_t a = std::max(from, base) - base;
    const std::int64_t b = std::min(to, end) - base;
    text.append(paragraphs[i]->text().substr(static_cast<size_t>(a),
                                             static_cast<size_t>(b - a)));
  }
  return text;
}

// Values written by the JSON library's own serializer, as its dump() does
// but straight into the writer's text: one serializer for all of them
// instead of one and a string for each value, and one string value whose
// buffer every text and hex reuses, so that nothing is built and thrown
// away for each paragraph and link.
struct TDumpWriter::TJsonValues {
  // The serializer's output: appended to the text the writer writes into
  // now, through a reference to the writer's pointer, which writeInto moves.
  class TOutput : public nlohmann::detail::output_adapter_protocol<char> {
   public:
    explicit TOutput(std::string* const& text) : target(text) {}
    void write_character(char c) override { target->push_back(c); }
    void write_characters(const char* s, std::size_t length) override {
      target->append(s, length);
    }

   private:
    std::string* const& target;
  };

  explicit TJsonValues(std::string* const& out)
      : serializer(std::make_shared<TOutput>(out), ' ') {}

  // Every character that is not printable ASCII as an escape, so that no
  // control reaches a terminal.
  void value(const TJson& v) { serializer.dump(v, false, true, 0); }

  // A text as an object member's values: its decoded text and its bytes
  // in hex. The hex is ASCII digits alone, which the library writes the
  // same without the escape check.
  void textAndHex(std::string_view bytes, const TTextDecoder& textDecoder,
                  bool inReference, std::string& out) {
    std::string& text = scratch.get_ref<std::string&>();
    text.clear();
    appendDecoded(bytes, textDecoder, inReference, text);
    out += ",\"text\":";
    value(scratch);
    assignHex(bytes, text);
    out += ",\"hex\":";
    serializer.dump(scratch, false, false, 0);
    out += '}';
  }

  nlohmann::detail::serializer<TJson> serializer;
  TJson scratch = std::string();
};

TDumpWriter::TDumpWriter(const TTextDecoder& textDecoder, bool asJson)
    : decoder(textDecoder),
      json(asJson ? std::make_unique<TJsonValues>(target) : nullptr) {}

void TDumpWriter::writeInto(std::string& text) {
  target = &text;
}

TDumpWriter::~TDumpWriter() = default;

void TDumpWriter::flush() {
  if (spill) std::fwrite(target->data(), 1, target->size(), spill);
  target->clear();
}

void TDumpWriter::spillWhenLarge() {
  if (spill && target->size() >= spillSize) flush();
}

void TDumpWriter::header(const THelpReader& reader) {
  std::string& out = *target;
  const THelpFileHeader& head = reader.header();
  if (json) {
    out += "{\"file\": ";
    json->value(byteCharacters(reader.path()));
    out += ", \"size\": ";
    json->value(reader.fileSize());
    out += ",\n \"header\": ";
    json->value(TJson{{"signature", helpFileSignature},
                      {"lengthField", head.lengthField},
                      {"indexPosition", head.indexPosition}});
    out += ",\n \"topics\": [";
    return;
  }
  out += "help file ";
  out += escapeControls(reader.path(), TStrayC1::escaped);
  out += ", ";
  appendNumber(reader.fileSize(), out);
  out += " bytes\nheader: signature ";
  out += helpFileSignature;
  out += ", length field ";
  appendNumber(head.lengthField, out);
  out += ", index at ";
  appendNumber(head.indexPosition, out);
  out += '\n';
}

void TDumpWriter::piece(const TDumpPiece& piece) {
  const TDumpTopic& topic = *piece.topic;
  const std::size_t paragraphs = topic.paragraphs.size();
  if (piece.from == 0) topicStart(topic);
  for (std::size_t i = piece.from; i < piece.to; ++i) {
    if (i < paragraphs) {
      paragraph(topic, i);
    } else {
      if (json && i == paragraphs) *target += "],\n   \"links\": [";
      link(topic, i - paragraphs);
    }
  }
  if (json && piece.to == topic.items()) {
    if (topic.positions.empty()) *target += "],\n   \"links\": [";
    *target += "]}";
  }
}

void TDumpWriter::topicStart(const TDumpTopic& topic) {
  std::string& out = *target;
  if (json) {
    TJson contexts = TJson::array();
    for (const int c : topic.contexts) contexts.push_back(c);
    TJson names = TJson::array();
    for (const std::string& name : topic.names)
      names.push_back(byteCharacters(name));
    out += topic.first ? "\n" : ",\n";
    out += "  {\"offset\": ";
    json->value(topic.record.offset);
    out += ", \"end\": ";
    json->value(topic.record.end);
    out += ", \"contexts\": ";
    json->value(contexts);
    out += ", \"names\": ";
    json->value(names);
    out += ",\n   \"paragraphs\": [";
    return;
  }
  out += "topic at ";
  appendNumber(topic.record.offset, out);
  out += " to ";
  appendNumber(topic.record.end, out);
  out += ", ";
  if (topic.contexts.empty()) {
    out += "no context";
  } else {
    out += topic.contexts.size() == 1 ? "context " : "contexts ";
    appendJoined(topic.contexts, out);
  }
  if (!topic.names.empty()) {
    out += " (";
    for (std::size_t i = 0; i < topic.names.size(); ++i) {
      if (i > 0) out += ", ";
      out += escapeControls(topic.names[i], TStrayC1::escaped);
    }
    out += ")";
  }
  out += '\n';
}

void TDumpWriter::paragraph(const TDumpTopic& topic, std::size_t n) {
  std::string& out = *target;
  const THelpParagraph& para = *topic.paragraphs[n];
  if (json) {
    out += n == 0 ? "\n    " : ",\n    ";
    out += "{\"wrap\":";
    json->value(para.wordWrap);
    out += ",\"length\":";
    json->value(para.textLen);
    json->textAndHex(para.text(), decoder, false, out);
    return;
  }
  out += "  paragraph ";
  appendNumber(n + 1, out);
  out += para.wordWrap ? ": wrapped, " : ": fixed, ";
  appendNumber(para.textLen, out);
  out += " bytes: ";
  appendQuoted(para.text(), decoder, false, out);
  out += '\n';
}

void TDumpWriter::link(const TDumpTopic& topic, std::size_t n) {
  std::string& out = *target;
  const THelpLink& link = topic.record.topic->links[n];
  const std::int64_t position = topic.positions[n];
  if (json) {
    // The link's fields are packed: the JSON takes copies, never
    // references to them.
    out += n > 0 ? ",\n    " : "\n    ";
    out += "{\"target\":";
    json->value(int{link.target});
    out += ",\"start\":";
    json->value(int{link.startPos});
    out += ",\"position\":";
    json->value(position);
    out += ",\"span\":";
    json->value(int{link.span});
    json->textAndHex(topic.linkText(n), decoder, true, out);
    return;
  }
  out += "  link ";
  appendNumber(n, out);
  out += ": target ";
  appendNumber(link.target, out);
  if (link.target == -1) out += " (never defined)";
  out += ", start ";
  appendNumber(link.startPos, out);
  if (position != link.startPos) {
    out += " (position ";
    appendNumber(position, out);
    out += ")";
  }
  out += ", span ";
  appendNumber(link.span, out);
  out += ": ";
  appendQuoted(topic.linkText(n), decoder, true, out);
  out += '\n';
}

void TDumpWriter::index(const THelpReader& reader, bool anyTopic) {
  std::string& out = *target;
  const auto table = reader.index();
  if (json) {
    out += anyTopic ? "\n ],\n" : "],\n";
    out += " \"index\": {\"offset\": ";
    json->value(reader.header().indexPosition);
    out += ", \"end\": ";
    json->value(reader.indexEnd());
    out += ", \"slots\": ";
    json->value(table.size());
    out += ", \"entries\": [";
  } else {
    out += "index at ";
    appendNumber(reader.header().indexPosition, out);
    out += " to ";
    appendNumber(reader.indexEnd(), out);
    out += ", ";
    appendNumber(table.size(), out);
    out += " slots\n";
  }
  bool first = true;
  TJson entry{{"context", 0}, {"position", 0}};
  for (std::size_t c = 0; c < table.size(); ++c) {
    if (table[c] == -1) continue;
    if (json) {
      out += first ? "\n  " : ",\n  ";
      entry["context"] = c;
      entry["position"] = table[c];
      json->value(entry);
    } else {
      out += "  context ";
      appendNumber(c, out);
      out += ": ";
      appendNumber(table[c], out);
      out += '\n';
    }
    first = false;
    spillWhenLarge();
  }
  if (json) out += "]}}\n";
}
