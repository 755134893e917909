#include "viewer/print_mode.h"

#include <unistd.h>
#include <cstdio>
#include <span>
#include <vector>

#include "platform/terminal_size.h"
#include "util/control_escape.h"
#include "viewer/reference_spans.h"

namespace {

constexpr int defaultWidth = 80;

void appendLine(const THelpLine& line, std::span<const TRefSpan> spans,
                bool plain, const TTextDecoder& decoder, std::string& out) {
  const std::string_view text = line.text;
  std::size_t next = 0;  // the next span to open or close
  bool inside = false;
  for (std::size_t at = 0; at <= text.size();) {
    // Marks before the byte at `at`: a reference that ends here closes
    // before the next one opens.
    while (next < spans.size()) {
      const TRefSpan& span = spans[next];
      if (inside && static_cast<std::size_t>(span.end) == at) {
        if (span.closes && !plain) out += ']';
        inside = false;
        ++next;
        continue;
      }
      if (!inside && static_cast<std::size_t>(span.begin) == at) {
        if (span.opens && !plain) out += '[';
        inside = true;
        continue;
      }
      break;
    }
    if (at == text.size()) break;
    const char32_t c = TTextDecoder::shown(decoder.next(text, at, inside));
    if (isBidiControl(c))
      appendEscape(c, out);
    else
      TTextDecoder::appendUtf8(c, out);
  }
  out += '\n';
}

int printWidth(const TViewOptions& options) {
  if (options.width >= 0) return options.width;
  const int columns = terminalColumns(STDOUT_FILENO);
  return columns > 0 ? columns : defaultWidth;
}

// The line that introduces each topic when more than one is printed.
std::string titleLine(TViewSession& session,
                      const TContextsByPosition& contextsAt,
                      std::int32_t offset) {
  std::string contexts;
  std::string names;
  const auto found = contextsAt.find(offset);
  if (found != contextsAt.end()) {
    for (const int c : found->second) {
      if (!contexts.empty()) contexts += ", ";
      contexts += std::to_string(c);
      const std::string named = session.namesOf(c);
      if (!named.empty()) names += (names.empty() ? "" : ", ") + named;
    }
  }
  std::string title = "=== ";
  if (contexts.empty()) {
    title += "no context";
  } else {
    title +=
        (contexts.find(',') == std::string::npos ? "context " : "contexts ") +
        contexts;
  }
  if (!names.empty()) title += ": " + escapeControls(names, TStrayC1::escaped);
  return title + " (offset " + std::to_string(offset) + ")\n";
}

void write(const std::string& text) {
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
    const TContextsByPosition contextsAt = contextsByPosition(reader);
    bool first = true;
    reader.forEachRecord([&](THelpRecord& record) {
      if (!first) write("\n");
      first = false;
      write(titleLine(session, contextsAt, record.offset));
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
  const TContextsByPosition contextsAt =
      contexts.size() > 1 ? contextsByPosition(reader) : TContextsByPosition();
  for (std::size_t i = 0; i < contexts.size(); ++i) {
    const std::int32_t position = reader.topicPosition(contexts[i]);
    if (position <= 0) {
      throw reader.error(
          -1, "context " + std::to_string(contexts[i]) + " has no topic");
    }
    std::unique_ptr<THelpTopic> topic = reader.fetchTopic(contexts[i]);
    if (contexts.size() > 1) {
      if (i > 0) write("\n");
      write(titleLine(session, contextsAt, position));
    }
    print(*topic);
  }
  return 0;
}
