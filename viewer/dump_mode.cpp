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
// is never held whole.

#include "viewer/dump_mode.h"

#include <algorithm>
#include <cstdio>
#include <map>

#include <nlohmann/json.hpp>

#include "helpfile/help_format.h"
#include "util/control_escape.h"

namespace {

using TJson = nlohmann::ordered_json;

void write(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

constexpr std::string_view hexDigits = "0123456789ABCDEF";

std::string hexByte(unsigned char b) {
  return {hexDigits[b >> 4], hexDigits[b & 15]};
}

std::string hexOf(std::string_view bytes) {
  std::string hex(bytes.size() * 2, '0');
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    hex[2 * i] = hexDigits[b >> 4];
    hex[2 * i + 1] = hexDigits[b & 15];
  }
  return hex;
}

// Where each paragraph of a topic begins in its text, so that the text of
// each link is found without walking the paragraphs before it.
struct TParagraphStarts {
  explicit TParagraphStarts(const THelpTopic& topic) {
    std::int64_t base = 0;
    for (const THelpParagraph* para = topic.firstPara; para;
         para = para->nextPara) {
      paragraphs.push_back(para);
      starts.push_back(base);
      base += para->textLen;
    }
  }

  // The text of a link: the bytes it covers, when they lie in the text.
  std::string linkText(std::int64_t position, int span) const {
    std::string text;
    const std::int64_t from = position - 1;
    const std::int64_t to = from + span;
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

  std::vector<const THelpParagraph*> paragraphs;
  std::vector<std::int64_t> starts;
};

// Where the run of printable ASCII that needs no quoting, and is itself in
// every encoding, ends from `at`.
std::size_t plainAsciiRun(std::string_view bytes, std::size_t at) {
  while (at < bytes.size() && bytes[at] >= ' ' && bytes[at] < 0x7F &&
         bytes[at] != '"' && bytes[at] != '\\')
    ++at;
  return at;
}

// The text form's quoting.
std::string quoted(std::string_view bytes, const TTextDecoder& decoder,
                   bool inReference) {
  std::string out = "\"";
  for (std::size_t at = 0; at < bytes.size();) {
    if (const std::size_t plain = plainAsciiRun(bytes, at); plain > at) {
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
        out += "\\x" + hexByte(static_cast<unsigned char>(bytes[i]));
      }
    } else {
      TTextDecoder::appendUtf8(c, out);
    }
  }
  return out + "\"";
}

// The text decoded in the file's encoding.
std::string decodedText(std::string_view bytes, const TTextDecoder& decoder,
                        bool inReference) {
  std::string out;
  for (std::size_t at = 0; at < bytes.size();) {
    if (const std::size_t plain = plainAsciiRun(bytes, at); plain > at) {
      out.append(bytes.substr(at, plain - at));
      at = plain;
      continue;
    }
    TTextDecoder::appendUtf8(decoder.next(bytes, at, inReference), out);
  }
  return out;
}

// A JSON value as the library writes it: every character that is not
// printable ASCII as an escape, so that no control reaches a terminal.
std::string jsonValue(const TJson& value) {
  return value.dump(-1, ' ', true);
}

// One text as an object member's values: its decoded text and its bytes in
// hex. The hex is ASCII digits alone, so the library writes it the same
// without the escape check; the scratch value is reused so that no object
// of copies is built for every paragraph and link.
void appendTextAndHex(std::string_view bytes, const TTextDecoder& decoder,
                      bool inReference, TJson& scratch, std::string& out) {
  scratch = decodedText(bytes, decoder, inReference);
  out += ",\"text\":";
  out += scratch.dump(-1, ' ', true);
  scratch = hexOf(bytes);
  out += ",\"hex\":";
  out += scratch.dump(-1, ' ', false);
  out += '}';
}

// A name's bytes, each taken as the character of its number.
std::string byteCharacters(const std::string& name) {
  std::string out;
  for (const char c : name)
    TTextDecoder::appendUtf8(static_cast<unsigned char>(c), out);
  return out;
}

TJson nameList(const std::vector<std::string>& names) {
  TJson list = TJson::array();
  for (const std::string& name : names) list.push_back(byteCharacters(name));
  return list;
}

std::string joined(const std::vector<int>& numbers) {
  std::string text;
  for (int n : numbers) {
    if (!text.empty()) text += ", ";
    text += std::to_string(n);
  }
  return text;
}

class TDumper {
 public:
  TDumper(TViewSession& session, bool json)
      : view(session),
        asJson(json),
        contexts(contextsByPosition(session.reader())) {}

  void run() {
    THelpReader& reader = view.reader();
    const THelpFileHeader& head = reader.header();
    if (asJson) {
      const TJson header{{"signature", helpFileSignature},
                         {"lengthField", head.lengthField},
                         {"indexPosition", head.indexPosition}};
      write("{\"file\": " + jsonValue(byteCharacters(reader.path())) +
            ", \"size\": " + jsonValue(reader.fileSize()) +
            ",\n \"header\": " + jsonValue(header) + ",\n \"topics\": [");
    } else {
      write("help file " + escapeControls(reader.path(), TStrayC1::escaped) +
            ", " + std::to_string(reader.fileSize()) + " bytes\n" +
            "header: signature " + std::string(helpFileSignature) +
            ", length field " + std::to_string(head.lengthField) +
            ", index at " + std::to_string(head.indexPosition) + "\n");
    }
    reader.forEachRecord([&](THelpRecord& record) { topic(record); });
    index();
  }

 private:
  void topic(const THelpRecord& record) {
    const THelpTopic& t = *record.topic;
    const auto found = contexts.find(record.offset);
    const std::vector<int> none;
    const std::vector<int>& numbers =
        found == contexts.end() ? none : found->second;
    std::vector<std::string> names;
    for (int c : numbers) {
      if (view.symbols()) {
        for (std::string& n : view.symbols()->namesOf(c))
          names.push_back(std::move(n));
      }
    }
    std::string out;
    if (asJson) {
      out += std::string(firstTopic ? "\n" : ",\n") +
             "  {\"offset\": " + jsonValue(record.offset) +
             ", \"end\": " + jsonValue(record.end) +
             ", \"contexts\": " + jsonValue(numbers) +
             ", \"names\": " + jsonValue(nameList(names)) +
             ",\n   \"paragraphs\": [";
    } else {
      out += "topic at " + std::to_string(record.offset) + " to " +
             std::to_string(record.end) + ", ";
      if (numbers.empty()) {
        out += "no context";
      } else {
        out +=
            (numbers.size() == 1 ? "context " : "contexts ") + joined(numbers);
      }
      if (!names.empty()) {
        out += " (";
        for (std::size_t i = 0; i < names.size(); ++i)
          out += (i ? ", " : "") + escapeControls(names[i], TStrayC1::escaped);
        out += ")";
      }
      out += "\n";
    }
    firstTopic = false;
    int n = 0;
    for (const THelpParagraph* para = t.firstPara; para;
         para = para->nextPara) {
      ++n;
      if (asJson) {
        out += n > 1 ? ",\n    " : "\n    ";
        out += "{\"wrap\":" + jsonValue(para->wordWrap) +
               ",\"length\":" + jsonValue(para->textLen);
        appendTextAndHex(para->text(), view.decoder(), false, scratch, out);
      } else {
        out += "  paragraph " + std::to_string(n) + ": " +
               (para->wordWrap ? "wrapped, " : "fixed, ") +
               std::to_string(para->textLen) +
               " bytes: " + quoted(para->text(), view.decoder(), false) + "\n";
      }
      // Written as it goes, so that a large topic is never held as text.
      write(out);
      out.clear();
    }
    if (asJson) out += "],\n   \"links\": [";
    const std::vector<std::int64_t> positions = linkPositions(t);
    const TParagraphStarts starts(t);
    for (int i = 0; i < t.linkCount; ++i) {
      const THelpLink& link = t.links[static_cast<size_t>(i)];
      const std::int64_t position = positions[static_cast<size_t>(i)];
      const std::string text = starts.linkText(position, link.span);
      if (asJson) {
        // The link's fields are packed: the JSON takes copies, never
        // references to them.
        out += i > 0 ? ",\n    " : "\n    ";
        out += "{\"target\":" + jsonValue(int{link.target}) +
               ",\"start\":" + jsonValue(int{link.startPos}) +
               ",\"position\":" + jsonValue(position) +
               ",\"span\":" + jsonValue(int{link.span});
        appendTextAndHex(text, view.decoder(), true, scratch, out);
      } else {
        out += "  link " + std::to_string(i) + ": target " +
               std::to_string(link.target) +
               (link.target == -1 ? " (never defined)" : "") + ", start " +
               std::to_string(link.startPos);
        if (position != link.startPos) {
          out += " (position " + std::to_string(position) + ")";
        }
        out += ", span " + std::to_string(link.span) + ": " +
               quoted(text, view.decoder(), true) + "\n";
      }
      write(out);
      out.clear();
    }
    if (asJson) out += "]}";
    write(out);
  }

  void index() {
    THelpReader& reader = view.reader();
    const auto table = reader.index();
    std::string out;
    if (asJson) {
      out += std::string(firstTopic ? "],\n" : "\n ],\n") +
             " \"index\": {\"offset\": " +
             jsonValue(reader.header().indexPosition) +
             ", \"end\": " + jsonValue(reader.indexEnd()) +
             ", \"slots\": " + jsonValue(table.size()) + ", \"entries\": [";
    } else {
      out += "index at " + std::to_string(reader.header().indexPosition) +
             " to " + std::to_string(reader.indexEnd()) + ", " +
             std::to_string(table.size()) + " slots\n";
    }
    bool first = true;
    for (std::size_t c = 0; c < table.size(); ++c) {
      if (table[c] == -1) continue;
      if (asJson) {
        out += std::string(first ? "\n  " : ",\n  ") +
               jsonValue(TJson{{"context", c}, {"position", table[c]}});
      } else {
        out += "  context " + std::to_string(c) + ": " +
               std::to_string(table[c]) + "\n";
      }
      first = false;
    }
    if (asJson) out += "]}}\n";
    write(out);
  }

  TViewSession& view;
  bool asJson;
  TContextsByPosition contexts;
  bool firstTopic = true;
  TJson scratch;
};

}  // namespace

int runDump(TViewSession& session, const TViewOptions& options) {
  TDumper(session, options.json).run();
  return 0;
}
