// Code actions: a misspelt reference changed to the name meant, a topic
// made for a name that has none, an explicit number for a header's name.

#include "lsp/features.h"

namespace {

// Builds a workspace edit with a single replacement in this document; an empty range makes it an
// insertion. The text goes into JSON, so callers must pass UTF-8 whatever the encoding of the
// source.
json edit(const TLspDocument& document, const TByteRange& range,
          const std::string& text) {
  return {
      {"changes",
       {{document.uri(), json::array({{{"range", rangeJson(document, range)},
                                       {"newText", text}}})}}}};
}

// The diagnostics of the request that are about the range.
json diagnosticsAbout(const TLspDocument& document, const TByteRange& range,
                      const json& diagnostics) {
  json about = json::array();
  if (!diagnostics.is_array()) return about;
  const json wanted = rangeJson(document, range);
  // Diagnostics are matched by their start alone, so one with a different end still counts. The
  // shape of each entry is checked first, and entries without an object as range are passed over.
  for (const json& diagnostic : diagnostics)
    if (diagnostic.is_object() && diagnostic.contains("range") &&
        diagnostic["range"].is_object() &&
        diagnostic["range"].value("start", json()) == wanted["start"])
      about.push_back(diagnostic);
  return about;
}

// Offers the new topic at the end of the document and, when lines follow the current topic, right
// after it too. The name serves both as the topic's name and as its text. The caller adds the
// diagnostics.
json createTopicActions(const TLspDocument& document,
                        const TOutlineTopic& topic, const std::string& name,
                        const TSourceEncoding& encoding) {
  json actions = json::array();
  const std::string shown = encoding.toUtf8(name);
  const std::string topicText = ".topic " + shown + "\n" + shown + "\n";
  // The document must have at least one line, or the index of the last one would be -1.
  const int lastLine = document.lineCount() - 1;
  const TBytePlace end{lastLine,
                       static_cast<int>(document.line(lastLine).size())};
  // A last line with text needs a line feed of its own before the one that makes the blank line:
  // "x" becomes "x", a blank line, then ".topic". An empty last line needs just the latter.
  const std::string before = document.line(lastLine).empty() ? "" : "\n";
  actions.push_back(
      {{"title", "Create topic " + shownText(encoding, name) + " at the end"},
       {"kind", "quickfix"},
       {"edit", edit(document, {end, end}, before + "\n" + topicText)}});
  // When the topic runs to the last line there is no line after it to insert before, and the first
  // action already covers that place.
  if (topic.lines.last + 1 <= lastLine) {
    const TBytePlace after{topic.lines.last + 1, 0};
    actions.push_back(
        {{"title",
          "Create topic " + shownText(encoding, name) + " after this topic"},
         {"kind", "quickfix"},
         {"edit", edit(document, {after, after}, "\n" + topicText + "\n")}});
  }
  return actions;
}

}  // namespace

json codeActions(const TLspDocument& document, const TByteRange& range,
                 const json& diagnostics,
                 const std::map<TBytePlace, std::string>& suggestions,
                 const TSourceEncoding& encoding) {
  json actions = json::array();
  const TSourceOutline& outline = document.outline();
  // Only the start of the requested range picks the symbol; its end plays no part. With no symbol
  // there the answer is an empty array.
  const auto symbol = symbolAt(outline, range.start);
  if (!symbol) return actions;
  const TOutlineTopic& topic =
      outline.topics[static_cast<std::size_t>(symbol->topic)];
  // The flag also tells what symbol->index counts in: topic.references here, topic.names further
  // down.
  if (symbol->reference) {
    if (outline.definition(symbol->name) != nullptr) return actions;
    const TOutlineReference& reference =
        topic.references[static_cast<std::size_t>(symbol->index)];
    const json about =
        diagnosticsAbout(document, referenceRange(reference), diagnostics);
    // Suggestions are keyed by the line and the opening place of the reference, so the lookup uses
    // those and not the requested position, which may lie further inside.
    const auto meant = suggestions.find({reference.line, reference.open});
    if (meant != suggestions.end()) {
      json fix = {{"title", "Change to " + shownText(encoding, meant->second)},
                  {"kind", "quickfix"},
                  {"isPreferred", true},
                  {"edit", edit(document, targetRange(reference),
                                encoding.toUtf8(meant->second))}};
      if (!about.empty()) fix["diagnostics"] = about;
      actions.push_back(fix);
    }
    // The array returned lives until the loop ends, so its actions can be changed in place before
    // they are copied. The diagnostics member is left out when none match.
    for (json& action :
         createTopicActions(document, topic, symbol->name, encoding)) {
      if (!about.empty()) action["diagnostics"] = about;
      actions.push_back(action);
    }
    return actions;
  }
  const TOutlineName& name =
      topic.names[static_cast<std::size_t>(symbol->index)];
  // A name that already has its number written gets no action. Otherwise the number in use is
  // inserted at the name's end, so with context 12 the added text is "=12".
  if (!name.numbered) {
    const TBytePlace end{name.line, name.end};
    actions.push_back(
        {{"title", "Give " + shownText(encoding, name.name) + " its number =" +
                       std::to_string(name.context) + " explicitly"},
         {"kind", "refactor.rewrite"},
         {"edit",
          edit(document, {end, end}, "=" + std::to_string(name.context))}});
  }
  return actions;
}
