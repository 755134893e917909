// Hover: the topic a name or reference leads to, as the viewer shows it.

#include "lsp/compiled_help.h"
#include "lsp/features.h"

namespace {

constexpr int previewWidth = 60;
constexpr int previewLines = 20;

}  // namespace

json hoverAt(const TLspDocument& document, TBytePlace place,
             TCompiledHelp* help, const TSourceEncoding& encoding) {
  const auto symbol = symbolAt(document.outline(), place);
  if (!symbol) return nullptr;
  const TSourceOutline& outline = document.outline();
  // A name in a header is looked up like a reference's target, so hovering over a repeated name
  // shows the topic of the definition that the outline settles on.
  const TOutlineName* name = outline.definition(symbol->name);
  std::string text;
  if (name == nullptr) {
    text = shownText(encoding, symbol->name) + " is not defined in this source";
  } else {
    // The heading lists all names of the topic, not just the one under the place: A with context 1
    // and B with 2 give "Topic A=1, B=2".
    const int t = outline.topicAt(name->line);
    std::string numbers;
    for (const TOutlineName& n :
         outline.topics[static_cast<std::size_t>(t)].names)
      numbers += (numbers.empty() ? "" : ", ") + shownText(encoding, n.name) +
                 "=" + std::to_string(n.context);
    text = "Topic " + numbers + "\n";
    std::vector<std::string> lines;
    // Without help, or when the help has no such context, lines stays empty and the heading stands
    // alone.
    if (help) lines = help->preview(name->context, previewWidth, previewLines);
    if (!lines.empty()) {
      // A fence longer than any run of backticks in the text.
      std::string fence = "```";
      // A line that holds "```" makes the fence four long. Earlier lines need no second look, as a
      // text without the shorter run cannot contain the longer one.
      for (const std::string& line : lines)
        while (line.find(fence) != std::string::npos) fence += '`';
      text += "\n" + fence + "text\n";
      for (const std::string& line : lines)
        text += shownText(encoding, line) + "\n";
      text += fence + "\n";
    }
  }
  return {{"contents", {{"kind", "markdown"}, {"value", text}}},
          {"range", rangeJson(document, symbol->range)}};
}
