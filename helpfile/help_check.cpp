#include "helpfile/help_check.h"

#include <algorithm>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "helpfile/help_reader.h"
#include "helpfile/memory_guard.h"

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

// How the check found a topic record at a position the index names.
enum class TStart { unread, walked, pastDamage };

// The checker keeps only what the index needs (its entries and the records
// read past damage), never the findings or a note per record: links and
// unreached topics are found again in further passes over the records, so
// that their findings come out in the order of the report without being
// kept.
class THelpChecker {
 public:
  THelpChecker(THelpCheckReport& report, THelpReader& reader,
               const TCheckListener& listener)
      : out(report), file(reader), tell(listener) {}

  void run(const TSymbolFile* symbols, TCheckScope scope) {
    for (const std::int32_t position : file.index()) {
      if (position > 0) recordStarts.emplace(position, TStart::unread);
    }
    checkHeader();
    walkRecords();
    checkIndex();
    if (scope == TCheckScope::errorsOnly) return;
    // Link targets are reported after the index, in the order the links
    // were read.
    if (linkWarnings > 0) reportLinkTargets();
    if (unreached > 0) reportUnreached();
    if (symbols) checkSymbols(*symbols);
  }

 private:
  void emit(TFindingKind kind, std::int64_t offset, std::string text) {
    tell(TCheckFinding{kind, offset, std::move(text)});
  }
  void error(std::int64_t offset, std::string text) {
    emit(TFindingKind::error, offset, std::move(text));
  }
  void warning(std::int64_t offset, std::string text) {
    emit(TFindingKind::warning, offset, std::move(text));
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

  // Visits the records the walk reads, up to the damaged one.
  template <class Visit>
  void forEachWalked(Visit visit) {
    try {
      file.forEachRecord([&](THelpRecord& record) {
        if (record.offset >= damagedRecord && damagedRecord >= 0) {
          throw file.error(record.offset, "");
        }
        visit(record);
      });
    } catch (const THelpError&) {
      // Where the first walk met damage, which it has reported.
    }
  }

  void walkRecords() {
    std::int32_t walked = THelpReader::firstRecordOffset;
    try {
      file.forEachRecord([&](THelpRecord& record) {
        noteRecord(record);
        ++walkedRecords;
        const auto start = recordStarts.find(record.offset);
        if (start != recordStarts.end()) start->second = TStart::walked;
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
    const std::int64_t length = topicTextLength(topic);
    const std::vector<std::int64_t> positions = linkPositions(topic);
    for (int i = 0; i < topic.linkCount; ++i) {
      const THelpLink& link = topic.links[static_cast<size_t>(i)];
      const std::int64_t from = positions[static_cast<size_t>(i)];
      const std::int64_t to = from + std::max(int{link.span}, 1) - 1;
      // An empty link covers nothing, wherever koru's scan left it.
      if (link.span > 0 &&
          to > length +
                   stepsBackPast(topic, positions, static_cast<size_t>(i))) {
        error(linkAt(record, i),
              "link " + std::to_string(i) + " of the topic at " +
                  std::to_string(record.offset) + " covers bytes " +
                  std::to_string(from) + " to " + std::to_string(to) +
                  " of a text of " + std::to_string(length));
      }
      if (!leadsToTopic(link.target)) ++linkWarnings;
    }
  }

  // The link is among the record's last bytes, before its end mark.
  static std::int64_t linkAt(const THelpRecord& record, int i) {
    const std::int64_t linksAt =
        record.end - 1 - 5 * std::int64_t{record.topic->linkCount};
    return linksAt + 5 * std::int64_t{i};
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
      if (reached.insert(position).second && walkedStart(position))
        ++reachedWalked;
    }
    unreached = walkedRecords - reachedWalked;
    out.unreached = unreached;
  }

  TStart startAt(std::int32_t position) const {
    const auto start = recordStarts.find(position);
    return start == recordStarts.end() ? TStart::unread : start->second;
  }
  bool walkedStart(std::int32_t position) const {
    return startAt(position) == TStart::walked;
  }

  bool leadsToRecord(std::int32_t position) {
    if (startAt(position) != TStart::unread) return true;
    if (damagedRecord < 0 || position <= 0 ||
        position >= file.header().indexPosition) {
      return false;
    }
    // Past damage the walk could not reach: the entry is good when a topic
    // record reads there.
    try {
      noteRecord(file.recordAt(position));
      pastDamage.push_back(position);
      recordStarts[position] = TStart::pastDamage;
      return true;
    } catch (const THelpError&) {
      return false;
    }
  }

  bool leadsToTopic(int target) const {
    return target != -1 &&
           file.topicPosition(static_cast<std::uint16_t>(target)) > 0;
  }

  void reportLinkTargets() {
    forEachWalked([&](const THelpRecord& record) { linkTargets(record); });
    for (const std::int32_t position : pastDamage) {
      linkTargets(file.recordAt(position));
    }
  }

  void linkTargets(const THelpRecord& record) {
    const THelpTopic& topic = *record.topic;
    for (int i = 0; i < topic.linkCount; ++i) {
      const int target = topic.links[static_cast<size_t>(i)].target;
      if (leadsToTopic(target)) continue;
      const std::string which = "link " + std::to_string(i) +
                                " of the topic at " +
                                std::to_string(record.offset);
      warning(linkAt(record, i),
              target == -1
                  ? which + " leads to a name that was never defined"
                  : which + " leads to context " +
                        std::to_string(static_cast<std::uint16_t>(target)) +
                        ", which has no topic");
    }
  }

  void reportUnreached() {
    forEachWalked([&](const THelpRecord& record) {
      if (reached.contains(record.offset)) return;
      warning(record.offset, "no index entry reaches the topic at " +
                                 std::to_string(record.offset) + " (\"" +
                                 opening(*record.topic) + "\")");
    });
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
  const TCheckListener& tell;
  // Positions the index names, and how a record was found there.
  std::unordered_map<std::int32_t, TStart> recordStarts;
  // Records past damage that index entries lead to, in the order read.
  std::vector<std::int32_t> pastDamage;
  std::unordered_set<std::int32_t> reached;
  long walkedRecords = 0;
  long reachedWalked = 0;
  long unreached = 0;
  long linkWarnings = 0;
  // Where the walk met a damaged record, or -1.
  std::int32_t damagedRecord = -1;
};

}  // namespace

int THelpCheckReport::errorCount() const {
  return passedErrors +
         static_cast<int>(std::count_if(findings.begin(), findings.end(),
                                        [](const TCheckFinding& f) {
                                          return f.kind == TFindingKind::error;
                                        }));
}

int THelpCheckReport::warningCount() const {
  return passedWarnings + static_cast<int>(findings.size()) -
         (errorCount() - passedErrors);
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

namespace {

THelpCheckReport runCheck(const std::string& path, const TSymbolFile* symbols,
                          const TCheckListener& listener,
                          TCheckScope scope = TCheckScope::everything) {
  THelpCheckReport report;
  report.file = path;
  const TCheckListener tell = [&](const TCheckFinding& finding) {
    ++(finding.kind == TFindingKind::error ? report.passedErrors
                                           : report.passedWarnings);
    listener(finding);
  };
  std::unique_ptr<THelpReader> reader;
  try {
    reader = std::make_unique<THelpReader>(path);
  } catch (const THelpError& e) {
    tell({TFindingKind::error, e.offset(), e.text()});
    return report;
  }
  report.size = reader->fileSize();
  THelpChecker(report, *reader, tell).run(symbols, scope);
  return report;
}

THelpCheckReport keptCheck(const std::string& path,
                           const TSymbolFile* symbols) {
  std::vector<TCheckFinding> findings;
  THelpCheckReport report = runCheck(
      path, symbols,
      [&](const TCheckFinding& finding) { findings.push_back(finding); });
  report.findings = std::move(findings);
  report.passedErrors = 0;
  report.passedWarnings = 0;
  return report;
}

}  // namespace

THelpCheckReport checkHelpFile(const std::string& path,
                               const TSymbolFile* symbols,
                               const TCheckListener& listener,
                               TCheckScope scope) {
  return guardMemory(path, "check it",
                     [&] { return runCheck(path, symbols, listener, scope); });
}

THelpCheckReport checkHelpFile(const std::string& path,
                               const TSymbolFile* symbols) {
  return guardMemory(path, "check it",
                     [&] { return keptCheck(path, symbols); });
}
