/*
 * Keeps a compiled help file in memory and answers two questions about a topic: its first lines as
 * laid out, and its title. The constructor writes the bytes to an in-memory file handle and gives
 * that to a reader, which both queries then use. Previews are laid out afresh at each call, while
 * titles are gathered in one pass over the records and kept.
 */
#include "lsp/compiled_help.h"

#include <algorithm>

#include "helpfile/help_format.h"
#include "helpfile/reference_spans.h"
#include "helpfile/topic_titles.h"
#include "platform/file_handle.h"

namespace {

// The line with its references marked and bound blanks shown as blanks;
// the blanks that end a wrapped line go.
std::string marked(std::string_view text, const std::vector<TRefSpan>& spans) {
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  // An offset below 0 becomes 0 and one past the trimmed text becomes its size, so a span that
  // reaches into the cut blanks still gets its bracket.
  const auto clamped = [&](int at) {
    return std::min(static_cast<std::size_t>(std::max(at, 0)), text.size());
  };
  std::string out;
  std::size_t at = 0;
  for (const TRefSpan& span : spans) {
    // at only moves forward, so the spans have to come in ascending order. For "see abc now" and a
    // span 4..7 that opens and closes, this loop copies "see ", the next one "abc", and the tail
    // follows: "see [abc] now".
    for (const std::size_t begin = clamped(span.begin); at < begin; ++at)
      out += text[at];
    if (span.opens) out += '[';
    for (const std::size_t end = clamped(span.end); at < end; ++at)
      out += text[at] == boundBlank ? ' ' : text[at];
    if (span.closes) out += ']';
  }
  out.append(text.substr(at));
  return out;
}

}  // namespace

TCompiledHelp::TCompiledHelp(const std::string& helpFile) {
  const TFileHandle handle = fileHandleInMemory();
  // Writing leaves the position behind the last byte, so the handle is wound back to 0 before the
  // reader gets it.
  if (handle == invalidFileHandle ||
      !fileHandleWrite(handle, helpFile.data(), helpFile.size()) ||
      fileHandleSeek(handle, 0, TFileOrigin::begin) != 0) {
    // A constructor that throws runs no destructor for its object, so the handle has to be closed
    // here.
    if (handle != invalidFileHandle) fileHandleClose(handle);
    throw THelpError("", -1, "no file in memory for the compiled help");
  }
  reader_ = std::make_unique<THelpReader>("compiled help", handle);
}

std::vector<std::string> TCompiledHelp::preview(int context, int width,
                                                int lines) {
  std::vector<std::string> result;
  if (reader_->topicPosition(context) < 0) return result;
  const std::unique_ptr<THelpTopic> topic = reader_->fetchTopic(context);
  const THelpLayout layout(*topic, width);
  const std::vector<std::vector<TRefSpan>> spans =
      referenceSpans(layout, *topic);
  const auto shown =
      std::min(layout.lines().size(), static_cast<std::size_t>(lines));
  for (std::size_t i = 0; i < shown; ++i)
    result.push_back(marked(layout.lines()[i].text, spans[i]));
  return result;
}

std::optional<std::string> TCompiledHelp::title(int context) {
  if (!titles_) {
    // The map is created before the scan, so a file without titles counts as read and is not
    // scanned again.
    titles_.emplace();
    std::unordered_map<std::int32_t, std::string> byOffset;
    reader_->forEachRecord([&](const THelpRecord& record) {
      if (auto text = textTitle(*record.topic))
        byOffset.emplace(record.offset, std::move(*text));
    });
    // Records know only their offset, so contexts are matched to titles through the topic's
    // position; contexts that share a position get the same title.
    for (int c : reader_->contexts()) {
      const auto found = byOffset.find(reader_->topicPosition(c));
      if (found != byOffset.end()) titles_->emplace(c, found->second);
    }
  }
  const auto found = titles_->find(context);
  if (found == titles_->end()) return std::nullopt;
  return found->second;
}
