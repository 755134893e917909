#include "helpfile/help_check.h"

#include <algorithm>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include "helpfile/help_reader.h"

namespace {

std::string plural(std::int64_t count, const char* word) {
  return std::to_string(count) + " " + word + (count == 1 ? "" : "s");
}

// How far past the text koru can leave link i: its scan notes a link where
// it stands, then, after an empty link, steps back over a brace and takes
// it up as the start of another empty one, which moves what follows one
// to the left. So each empty link that stands one position before the
// empty one before it takes up a brace that was left of the links before
// it, and of the text of a link whose last brace began the first of them.
std::int64_t stepsBackPast(const THelpTopic& topic,
                           const std::vector<std::int64_t>& positions,
                           std::size_t i) {
  const auto count = static_cast<std::size_t>(topic.linkCount);
  std::size_t first = i;
  if (topic.links[i].span >= 2) {
    if (i + 1 >= count || topic.links[i + 1].span != 0 ||
        positions[i + 1] != positions[i] + topic.links[i].span - 1)
      return 0;
    first = i + 1;
  } else if (topic.links[i].span != 0) {
    return 0;
  }
  std::size_t last = first;
  while (last + 1 < count && topic.links[last + 1].span == 0 &&
         positions[last + 1] == positions[last] - 1)
    ++last;
  return static_cast<std::int64_t>(last - first + (first > i ? 1 : 0));
}

// The start of a topic's first line, for messages: ASCII only.
std::string opening(const THelpTopic& topic) {
  std::string text;
  for (const THelpParagraph* para = topic.firstPara; para && text.empty();
       para = para->nextPara) {
    for (char c : para->text()) {
      if (c == '\n' && text.empty()) continue;
      if (c == '\n' || text.size() == 30) break;
      const auto byte = static_cast<unsigned char>(c);
      text += byte >= 0x20 && byte < 0x7F ? c : '?';
    }
  }
  return text;
}

class THelpChecker {
 public:
  THelpChecker(THelpCheckReport& report, THelpReader& reader)
      : out(report), file(reader) {}

  void run(const TSymbolFile* symbols) {
    checkHeader();
    walkRecords();
    checkIndex();
    // Link targets are judged as each record is read, but reported after
    // the index, in the order the links were read.
    out.findings.insert(out.findings.end(),
                        std::make_move_iterator(linkWarnings.begin()),
                        std::make_move_iterator(linkWarnings.end()));
    checkReach();
    if (symbols) checkSymbols(*symbols);
  }

 private:
  struct TTopicFacts {
    std::string opening;
  };

  void error(std::int64_t offset, std::string text) {
    out.findings.push_back({TFindingKind::error, offset, std::move(text)});
  }
  void warning(std::int64_t offset, std::string text) {
    out.findings.push_back({TFindingKind::warning, offset, std::move(text)});
  }

  void checkHeader() {
    const std::int64_t follows = file.fileSize() - 8;
    if (file.header().lengthField != follows) {
      error(4,
            "length field says " + std::to_string(file.header().lengthField) +
                " bytes follow it, the file holds " + std::to_string(follows));
    }
    if (file.indexEnd() != file.fileSize()) {
      error(file.indexEnd(), std::to_string(file.fileSize() - file.indexEnd()) +
                                 " bytes follow the index record");
    }
  }

  void walkRecords() {
    std::int32_t walked = THelpReader::firstRecordOffset;
    try {
      file.forEachRecord([&](THelpRecord& record) {
        noteRecord(record);
        walked = record.end;
      });
    } catch (const THelpError& e) {
      error(e.offset(), e.text());
      damagedRecord = walked;
    }
  }

  void noteRecord(const THelpRecord& record) {
    const THelpTopic& topic = *record.topic;
    ++out.topics;
    out.links += topic.linkCount;
    records[record.offset] = {opening(topic)};
    const std::int64_t length = topicTextLength(topic);
    const std::vector<std::int64_t> positions = linkPositions(topic);
    // The links are the record's last bytes before its end mark.
    const std::int64_t linksAt =
        record.end - 1 - 5 * std::int64_t{topic.linkCount};
    for (int i = 0; i < topic.linkCount; ++i) {
      const THelpLink& link = topic.links[static_cast<size_t>(i)];
      const std::int64_t at = linksAt + 5 * std::int64_t{i};
      const std::int64_t from = positions[static_cast<size_t>(i)];
      const std::int64_t to = from + std::max(int{link.span}, 1) - 1;
      // An empty link covers nothing, wherever koru's scan left it.
      if (link.span > 0 &&
          to > length +
                   stepsBackPast(topic, positions, static_cast<size_t>(i))) {
        error(at, "link " + std::to_string(i) + " of the topic at " +
                      std::to_string(record.offset) + " covers bytes " +
                      std::to_string(from) + " to " + std::to_string(to) +
                      " of a text of " + std::to_string(length));
      }
      checkLinkTarget(record.offset, i, at, link.target);
    }
  }

  void checkIndex() {
    const auto index = file.index();
    // Entries are the index record's last bytes before its end mark.
    const std::int64_t entriesAt =
        file.indexEnd() - 1 - 4 * static_cast<std::int64_t>(index.size());
    for (std::size_t c = 0; c < index.size(); ++c) {
      const std::int32_t position = index[c];
      const std::int64_t at = entriesAt + 4 * static_cast<std::int64_t>(c);
      // The damaged record has its error already.
      if (position == -1 || position == damagedRecord) continue;
      if (!leadsToRecord(position)) {
        error(at, "index entry of context " + std::to_string(c) +
                      " points at offset " + std::to_string(position) +
                      ", where no topic record begins");
        continue;
      }
      ++out.contexts;
      reached.insert(position);
    }
  }

  bool leadsToRecord(std::int32_t position) {
    if (records.contains(position)) return true;
    if (damagedRecord < 0 || position <= 0 ||
        position >= file.header().indexPosition) {
      return false;
    }
    // Past damage the walk could not reach: the entry is good when a topic
    // record reads there.
    try {
      noteRecord(file.recordAt(position));
      return true;
    } catch (const THelpError&) {
      return false;
    }
  }

  void checkLinkTarget(std::int32_t record, int index, std::int64_t at,
                       int target) {
    if (target != -1 &&
        file.topicPosition(static_cast<std::uint16_t>(target)) > 0) {
      return;
    }
    const std::string which = "link " + std::to_string(index) +
                              " of the topic at " + std::to_string(record);
    linkWarnings.push_back(
        {TFindingKind::warning, at,
         target == -1 ? which + " leads to a name that was never defined"
                      : which + " leads to context " +
                            std::to_string(static_cast<std::uint16_t>(target)) +
                            ", which has no topic"});
  }

  void checkReach() {
    for (const auto& [offset, facts] : records) {
      if (reached.contains(offset)) continue;
      warning(offset, "no index entry reaches the topic at " +
                          std::to_string(offset) + " (\"" + facts.opening +
                          "\")");
    }
  }

  void checkSymbols(const TSymbolFile& symbols) {
    for (const TSymbol& symbol : symbols.symbols()) {
      if (file.topicPosition(symbol.context) > 0) continue;
      warning(-1, symbols.path() + " line " + std::to_string(symbol.line) +
                      ": hc" + symbol.name + " = " +
                      std::to_string(symbol.context) + " has no topic");
    }
  }

  THelpCheckReport& out;
  THelpReader& file;
  std::map<std::int32_t, TTopicFacts> records;
  std::vector<TCheckFinding> linkWarnings;
  std::set<std::int32_t> reached;
  // Where the walk met a damaged record, or -1.
  std::int32_t damagedRecord = -1;
};

}  // namespace

int THelpCheckReport::errorCount() const {
  return static_cast<int>(std::count_if(
      findings.begin(), findings.end(),
      [](const TCheckFinding& f) { return f.kind == TFindingKind::error; }));
}

int THelpCheckReport::warningCount() const {
  return static_cast<int>(findings.size()) - errorCount();
}

std::string THelpCheckReport::message(const TCheckFinding& finding) const {
  std::string line = file + ": ";
  if (finding.offset >= 0)
    line += "offset " + std::to_string(finding.offset) + ": ";
  line += finding.kind == TFindingKind::error ? "error: " : "warning: ";
  return line + finding.text;
}

std::string THelpCheckReport::summary() const {
  const int errors = errorCount();
  const int warnings = warningCount();
  if (errors > 0) {
    return file + ": " + plural(errors, "error") + ", " +
           plural(warnings, "warning");
  }
  std::string line = file + ": " + plural(topics, "topic") + ", " +
                     plural(contexts, "context") + ", " +
                     plural(links, "link") + ", " + plural(size, "byte");
  if (warnings > 0) line += "; " + plural(warnings, "warning");
  return line;
}

THelpCheckReport checkHelpFile(const std::string& path,
                               const TSymbolFile* symbols) {
  THelpCheckReport report;
  report.file = path;
  std::unique_ptr<THelpReader> reader;
  try {
    reader = std::make_unique<THelpReader>(path);
  } catch (const THelpError& e) {
    report.findings.push_back({TFindingKind::error, e.offset(), e.text()});
    return report;
  }
  report.size = reader->fileSize();
  THelpChecker(report, *reader).run(symbols);
  return report;
}
