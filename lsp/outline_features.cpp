// What the outline shows by itself: symbols, folds, tokens and the context
// numbers that automatic numbering gives.

#include <algorithm>

#include "lsp/features.h"

namespace {

// Symbol kinds of the protocol: a topic is shown as a module, each of its names as a constant.
constexpr int symbolModule = 2;
constexpr int symbolConstant = 14;

std::string topicLabel(const TOutlineTopic& topic,
                       const TSourceEncoding& encoding) {
  if (topic.names.empty())
    return topic.headerLine < 0 || topic.fault == THeaderFault::notHeader
               ? "(text without a header)"
               : "(header without a name)";
  return shownText(encoding, topic.names.front().name);
}

// Joins the names with their numbers, as in "intro=1, setup=2"; empty for a topic without names.
std::string numbersOf(const TOutlineTopic& topic,
                      const TSourceEncoding& encoding) {
  std::string text;
  for (const TOutlineName& name : topic.names) {
    if (!text.empty()) text += ", ";
    text += shownText(encoding, name.name) + "=" + std::to_string(name.context);
  }
  return text;
}

// Ends behind the last byte of the last line, so the line break after the topic stays outside.
TByteRange topicRange(const TLspDocument& document,
                      const TOutlineTopic& topic) {
  return {{topic.lines.first, 0},
          {topic.lines.last,
           static_cast<int>(document.line(topic.lines.last).size())}};
}

// The semantic token types, in the legend's order.
enum TTokenType { header, name, number, reference, fixedText };

struct TToken {
  TBytePlace start;
  int end = 0;  // column on the same line
  TTokenType type = header;
  bool declaration = false;
};

// The place of the number that follows the name ("=" number), or none.
std::optional<std::pair<int, int>> numberAfter(std::string_view line,
                                               const TOutlineName& name) {
  // nextToken moves position on, so the sign and the digits must be read in this order.
  int position = name.end;
  if (nextToken(line, position) != "=") return std::nullopt;
  const std::string_view digits = nextToken(line, position);
  if (digits.empty() || !allDigits(digits)) return std::nullopt;
  // Needs the token to be a view into line itself: the distance between the pointers is then the
  // column.
  const auto begin = static_cast<int>(digits.data() - line.data());
  return std::make_pair(begin, begin + static_cast<int>(digits.size()));
}

void headerTokens(const TLspDocument& document, const TOutlineTopic& topic,
                  std::vector<TToken>& tokens) {
  // Must come first, since a negative headerLine is no line to look up.
  if (topic.headerLine < 0 || topic.fault == THeaderFault::notHeader) return;
  const std::string_view line = document.line(topic.headerLine);
  const auto dot = static_cast<int>(line.find('.'));
  tokens.push_back({{topic.headerLine, dot}, topic.keywordEnd, header, false});
  // The loop variable is n because name has to mean the enumerator here.
  for (const TOutlineName& n : topic.names) {
    tokens.push_back({{n.line, n.begin}, n.end, name, true});
    if (const auto digits = numberAfter(line, n))
      tokens.push_back(
          {{n.line, digits->first}, digits->second, number, false});
  }
}

// Walks references and fixed paragraphs side by side, which needs both in the order of their
// lines, and the references of one line ordered by column. Fixed text is cut around the references
// so that the two do not overlap: a line of 30 bytes with a reference from 10 to 20 gives fixed
// text from 0 to 10, the reference, and fixed text from 20 to 30.
void textTokens(const TLspDocument& document, const TOutlineTopic& topic,
                std::vector<TToken>& tokens) {
  auto reference = topic.references.begin();
  const auto end = topic.references.end();
  for (const TOutlineLines& paragraph : topic.fixedParagraphs) {
    // References in the ordinary text ahead of this paragraph.
    for (; reference != end && reference->line < paragraph.first; ++reference)
      tokens.push_back({{reference->line, reference->open},
                        reference->close,
                        TTokenType::reference,
                        false});
    for (int l = paragraph.first; l <= paragraph.last; ++l) {
      const auto length = static_cast<int>(document.line(l).size());
      int column = 0;
      for (; reference != end && reference->line == l; ++reference) {
        // Leaves out the empty piece when a reference starts the line or directly follows another.
        if (reference->open > column)
          tokens.push_back({{l, column}, reference->open, fixedText, false});
        tokens.push_back({{l, reference->open},
                          reference->close,
                          TTokenType::reference,
                          false});
        column = reference->close;
      }
      if (length > column)
        tokens.push_back({{l, column}, length, fixedText, false});
    }
  }
  // References behind the last paragraph, or all of them if the topic has no fixed paragraph.
  for (; reference != end; ++reference)
    tokens.push_back({{reference->line, reference->open},
                      reference->close,
                      TTokenType::reference,
                      false});
}

}  // namespace

json documentSymbols(const TLspDocument& document,
                     const TSourceEncoding& encoding) {
  json result = json::array();
  for (const TOutlineTopic& topic : document.outline().topics) {
    const TByteRange range = topicRange(document, topic);
    json children = json::array();
    for (const TOutlineName& name : topic.names)
      children.push_back(
          {{"name", shownText(encoding, name.name)},
           {"detail", "=" + std::to_string(name.context)},
           {"kind", symbolConstant},
           {"range", rangeJson(document, nameRange(name))},
           {"selectionRange", rangeJson(document, nameRange(name))}});
    // The protocol wants the selection inside the full range; a topic without names gets an empty
    // one at its start.
    const TByteRange selection = topic.names.empty()
                                     ? TByteRange{range.start, range.start}
                                     : nameRange(topic.names.front());
    result.push_back({{"name", topicLabel(topic, encoding)},
                      {"detail", numbersOf(topic, encoding)},
                      {"kind", symbolModule},
                      {"range", rangeJson(document, range)},
                      {"selectionRange", rangeJson(document, selection)},
                      {"children", children}});
  }
  return result;
}

json workspaceSymbols(const std::vector<const TLspDocument*>& documents,
                      std::string_view query, const TSourceEncoding& encoding) {
  // Folds ASCII letters alone; other characters have to match exactly.
  const auto lowered = [](std::string text) {
    for (char& c : text)
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return text;
  };
  const std::string wanted = lowered(std::string(query));
  json result = json::array();
  for (const TLspDocument* document : documents)
    for (const TOutlineTopic& topic : document->outline().topics)
      for (const TOutlineName& name : topic.names) {
        const std::string shown = shownText(encoding, name.name);
        // The match is made on the shown text, which is UTF-8 like the query. An empty query is
        // found at 0 in every name, so it lists them all.
        if (lowered(shown).find(wanted) == std::string::npos) continue;
        result.push_back(
            {{"name", shown},
             {"kind", symbolConstant},
             {"location", locationJson(*document, nameRange(name))},
             {"containerName", topicLabel(topic, encoding)}});
      }
  return result;
}

json foldingRanges(const TLspDocument& document) {
  json result = json::array();
  for (const TOutlineTopic& topic : document.outline().topics) {
    // A topic of one line gives nothing to fold; the same holds for the paragraphs below.
    if (topic.lines.last > topic.lines.first)
      result.push_back({{"startLine", topic.lines.first},
                        {"endLine", topic.lines.last},
                        {"kind", "region"}});
    for (const TOutlineLines& paragraph : topic.fixedParagraphs)
      if (paragraph.last > paragraph.first)
        result.push_back(
            {{"startLine", paragraph.first}, {"endLine", paragraph.last}});
  }
  return result;
}

// A token sends its type as an index into this list, so the order must follow TTokenType:
// reference is 3 and shows as "variable". The one modifier is bit 0.
json semanticTokensLegend() {
  return {
      {"tokenTypes", {"keyword", "function", "number", "variable", "string"}},
      {"tokenModifiers", {"declaration"}}};
}

json semanticTokens(const TLspDocument& document) {
  std::vector<TToken> tokens;
  for (const TOutlineTopic& topic : document.outline().topics) {
    headerTokens(document, topic, tokens);
    textTokens(document, topic, tokens);
  }
  // Each token is sent relative to the one before, which needs ascending starts.
  std::stable_sort(
      tokens.begin(), tokens.end(),
      [](const TToken& a, const TToken& b) { return a.start < b.start; });
  json data = json::array();
  TLspPosition last;
  for (const TToken& token : tokens) {
    const TLspPosition start = document.toLsp(token.start);
    // Lengths count in the client's units, not in bytes, so both ends are converted before
    // subtracting.
    const TLspPosition end = document.toLsp({token.start.line, token.end});
    // last stays unchanged for a token left out, because the next delta must count from the last
    // token sent.
    if (end.character <= start.character) continue;
    const int deltaLine = start.line - last.line;
    data.push_back(deltaLine);
    data.push_back(deltaLine == 0 ? start.character - last.character
                                  : start.character);
    data.push_back(end.character - start.character);
    data.push_back(static_cast<int>(token.type));
    data.push_back(token.declaration ? 1 : 0);
    last = start;
  }
  return {{"data", data}};
}

json inlayHints(const TLspDocument& document, const TByteRange& range) {
  json result = json::array();
  for (const TOutlineTopic& topic : document.outline().topics) {
    // Relies on the topics being in the order of their lines.
    if (topic.lines.first > range.end.line) break;
    // Also drops topics without a header, whose headerLine is negative.
    if (topic.headerLine < range.start.line) continue;
    for (const TOutlineName& name : topic.names) {
      // A name whose number stands in the source needs no hint.
      if (name.numbered) continue;
      result.push_back(
          {{"position", positionJson(document.toLsp({name.line, name.end}))},
           {"label", "=" + std::to_string(name.context)},
           {"tooltip", "the context number counted for this name"}});
    }
  }
  return result;
}
