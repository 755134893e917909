// Completion of reference targets, after "{" and after ":" inside braces.

#include "lsp/compiled_help.h"
#include "lsp/features.h"

namespace {

// These are values of the protocol's CompletionItemKind.
constexpr int kindReference = 18;
constexpr int kindText = 1;
// More items than this are cut; the client asks again as the word grows.
constexpr std::size_t itemLimit = 1000;

// The bytes of the target being written at the place: from where the
// target begins to the end of what stands there, or none outside a
// reference.
std::optional<TByteRange> targetBeingWritten(const TLspDocument& document,
                                             TBytePlace place) {
  // Closed references of the place's topic are tried first, and the outline's faults only when
  // none of them holds the place.
  const TSourceOutline& outline = document.outline();
  const int t = outline.topicAt(place.line);
  if (t >= 0)
    for (const TOutlineReference& reference :
         outline.topics[static_cast<std::size_t>(t)].references) {
      // Both ends are exclusive: a place at or before open, or at or after close, is outside this
      // reference.
      if (reference.line != place.line || place.column <= reference.open ||
          place.column >= reference.close)
        continue;
      // Inside the reference but before its target there is nothing to complete, and the faults
      // must not be tried either.
      if (place.column < reference.targetBegin) return std::nullopt;
      return targetRange(reference);
    }
  // A "{" that no "}" closes yet: the reference being typed.
  for (const TOutlineFault& fault : outline.faults) {
    if (fault.line != place.line || fault.column >= place.column) continue;
    const std::string_view line = document.line(place.line);
    const std::string_view body =
        line.substr(static_cast<std::size_t>(fault.column) + 1,
                    static_cast<std::size_t>(place.column - fault.column - 1));
    // The target starts after the first colon, or right after the brace when there is none. With
    // "{text:ab" and the place at column 8, the fault is at 0, the colon at 4 in body, and begin
    // is 0 + 1 + 4 + 1 = 6, which leaves "ab".
    const std::size_t colon = body.find(':');
    const int begin =
        fault.column + 1 +
        (colon == std::string_view::npos ? 0 : static_cast<int>(colon) + 1);
    // The range ends at the place, as without a closing brace nothing tells how far the target
    // goes.
    return TByteRange{{place.line, begin}, place};
  }
  return std::nullopt;
}

// Only ASCII letters are folded; other bytes must be equal, whatever the encoding. An empty prefix
// matches each name, so a bare "{" offers them all up to the limit.
bool startsWith(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) {
      return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

}  // namespace

json completionAt(const TLspDocument& document, TBytePlace place,
                  TCompiledHelp* help, const TSourceEncoding& encoding) {
  json items = json::array();
  const auto target = targetBeingWritten(document, place);
  if (!target) return {{"isIncomplete", false}, {"items", items}};
  const std::string_view line = document.line(place.line);
  // Only the bytes before the place filter the names, while the edit replaces the whole target, so
  // completing in the middle of a closed reference's target leaves no old tail.
  const std::string_view typed = line.substr(
      static_cast<std::size_t>(target->start.column),
      static_cast<std::size_t>(place.column - target->start.column));
  const json range = rangeJson(document, *target);
  bool cut = false;
  const auto add = [&](const std::string& name, int kind, std::string detail) {
    if (!startsWith(name, typed)) return;
    // cut is set only when one more name matches, so exactly 1000 matches still count as a
    // complete list.
    if (items.size() == itemLimit) {
      cut = true;
      return;
    }
    const std::string shown = shownText(encoding, name);
    items.push_back({{"label", shown},
                     {"kind", kind},
                     {"detail", std::move(detail)},
                     {"filterText", shown},
                     {"textEdit", {{"range", range}, {"newText", shown}}}});
  };
  const TSourceOutline& outline = document.outline();
  for (const TOutlineTopic& topic : outline.topics)
    for (const TOutlineName& name : topic.names) {
      // Entries are compared by address: when several headers carry the same name, only the one
      // that definition gives is offered, so the name appears once.
      if (outline.definition(name.name) != &name) continue;
      std::string detail = "=" + std::to_string(name.context);
      if (help)
        if (const auto title = help->title(name.context))
          detail += "  " + shownText(encoding, *title);
      add(name.name, kindReference, std::move(detail));
    }
  // Targets that no header defines come last, so under the limit the defined names take
  // precedence.
  for (const auto& [name, uses] : outline.targets())
    if (outline.definition(name) == nullptr)
      add(name, kindText,
          "not yet defined (" + std::to_string(uses.size()) +
              (uses.size() == 1 ? " reference)" : " references)"));
  return {{"isIncomplete", cut}, {"items", items}};
}
