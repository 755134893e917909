#include "viewer/print_mode.h"

#include <unistd.h>
#include <algorithm>
#include <cstdio>
#include <span>
#include <vector>

#include "helpfile/reference_spans.h"
#include "platform/terminal_size.h"
#include "util/control_escape.h"

namespace {

constexpr int defaultWidth = 80;

// The line without the blanks that end it: a wrapped line keeps the blank
// it broke at, which a printout does not need.
void appendLine(const THelpLine& line, std::span<const TRefSpan> spans,
                bool plain, const TTextDecoder& decoder, std::string& out) {
  std::string_view text = line.text;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // A reference that reaches into the blanks trimmed ends where they begin.
  const auto clamped = [&](int at) {
    return std::min(static_cast<std::size_t>(at), text.size());
  };
  std::size_t next = 0;  // the next span to open or close
  bool inside = false;
  for (std::size_t at = 0; at <= text.size();) {
    // Marks before the byte at `at`: a reference that ends here closes
    // before the next one opens.
    while (next < spans.size()) {
      const TRefSpan& span = spans[next];
      if (inside && clamped(span.end) == at) {
        if (span.closes && !plain) out += ']';
        inside = false;
        ++next;
        continue;
      }
      if (!inside && clamped(span.begin) == at) {
        if (span.opens && !plain) out += '[';
        inside = true;
        continue;
      }
      break;
    }
    if (at == text.size()) break;
    // Printable ASCII is itself in every encoding: up to the next mark it
    // goes out as it is.
    const std::size_t mark =
        next < spans.size()
            ? clamped(inside ? spans[next].end : spans[next].begin)
            : text.size();
    std::size_t plainEnd = at;
    while (plainEnd < mark && text[plainEnd] >= ' ' && text[plainEnd] < 0x7F)
      ++plainEnd;
    if (plainEnd > at) {
      out.append(text.substr(at, plainEnd - at));
      at = plainEnd;
      continue;
    }
    const char32_t c = TTextDecoder::shown(decoder.next(text, at, inside));
    if (isBidiControl(c))
      appendEscape(c, out);
    else
      TTextDecoder::appendUtf8(c, out);
  }
  out += '\n';
}

// A width of 0 counts as given; only a negative one asks the terminal, with 80 when that yields no
// columns.
int printWidth(const TViewOptions& options) {
  if (options.width >= 0) return options.width;
  const int columns = terminalColumns(STDOUT_FILENO);
  return columns > 0 ? columns : defaultWidth;
}

// The line that introduces each topic when more than one is printed: its
// title, then its contexts, the names the title does not show and the
// record's offset.
//   === The koru guide (contexts 1, 2: Guide, Contents; offset 12)
//   === Headers (context 3; offset 549)       the title is the first name
//   === Topic 7 (offset 900)                   no title, no name
//   === Lost (no context; offset 900)          no context leads to it
//   === Topic at 900                           nor has it a title
std::string titleLine(TViewSession& session, const THelpTopic& topic,
                      std::int32_t offset) {
  const THelpTitles& titles = session.titles();
  const THelpTitle title = titles.of(topic, offset);
  std::string line =
      "=== " +
      escapeControls(session.decoder().toUtf8(title.text), TStrayC1::escaped);
  if (title.source == TTitleSource::offset) return line + "\n";
  const std::span<const int> contexts = titles.contextsAt(offset);
  std::string numbers;
  std::string names;
  for (const int c : contexts) {
    if (!numbers.empty()) numbers += ", ";
    numbers += std::to_string(c);
    const TSymbolFile* symbols = session.symbols();
    if (symbols == nullptr) continue;
    for (const std::string& name : symbols->namesOf(c)) {
      if (name == title.text) continue;
      names += (names.empty() ? "" : ", ") + name;
    }
  }
  std::string details;
  if (contexts.empty()) {
    details = "no context; ";
  } else if (title.source != TTitleSource::context || contexts.size() > 1) {
    details = (contexts.size() > 1 ? "contexts " : "context ") + numbers;
    if (!names.empty())
      details += ": " + escapeControls(names, TStrayC1::escaped);
    details += "; ";
  }
  return line + " (" + details + "offset " + std::to_string(offset) + ")\n";
}

void write(const std::string& text) {
  // Writes by length, so a zero byte would not cut the text short.
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

void printTopic(const THelpTopic& topic, int width, bool plain,
                const TTextDecoder& decoder) {
  // Line by line, so that a topic of any size costs only its own bytes.
  THelpLineCursor cursor(topic, width);
  TRefSpanner spanner(topic);
  std::vector<TRefSpan> spans;
  std::string out;
  for (THelpLine line; cursor.next(line);) {
    spanner.spansOf(line.position, cursor.lineEnd(),
                    static_cast<std::int64_t>(line.text.size()), spans);
    out.clear();
    appendLine(line, spans, plain, decoder, out);
    write(out);
  }
}

int runPrint(TViewSession& session, const TViewOptions& options) {
  THelpReader& reader = session.reader();
  const int width = printWidth(options);
  auto print = [&](const THelpTopic& topic) {
    printTopic(topic, width, options.plain, session.decoder());
  };
  if (options.all) {
    bool first = true;
    reader.forEachRecord([&](THelpRecord& record) {
      if (!first) write("\n");
      first = false;
      write(titleLine(session, *record.topic, record.offset));
      print(*record.topic);
    });
    return 0;
  }
  std::vector<int> contexts;
  if (options.context >= 0) contexts.push_back(options.context);
  for (const std::string& name : options.topics) {
    contexts.push_back(session.contextOfName(name));
  }
  if (contexts.empty()) {
    std::unique_ptr<THelpTopic> topic = reader.firstTopic();
    if (topic) print(*topic);
    return 0;
  }
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    const std::int32_t position = reader.topicPosition(contexts[i]);
    if (position <= 0) {
      throw reader.error(
          -1, "context " + std::to_string(contexts[i]) + " has no topic");
    }
    std::unique_ptr<THelpTopic> topic = reader.fetchTopic(contexts[i]);
    if (contexts.size() > 1) {
      if (i > 0) write("\n");
      write(titleLine(session, *topic, position));
    }
    print(*topic);
  }
  return 0;
}
