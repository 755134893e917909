// Going from a name to its definition and its references, and renaming it.

#include <algorithm>

#include "lsp/features.h"

namespace {

const TOutlineTopic& topicOf(const TSourceOutline& outline, int topic) {
  return outline.topics[static_cast<std::size_t>(topic)];
}

const TOutlineReference& referenceOf(const TSourceOutline& outline,
                                     const TOutlineSite& site) {
  return topicOf(outline, site.topic)
      .references[static_cast<std::size_t>(site.index)];
}

bool wordCharacter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
         (c >= '0' && c <= '9') || c == '_';
}

// Why the name cannot replace another one, or empty. A new name is one
// token of a header, which every reference can hold as it is: a word, or
// one character that neither a header nor a reference gives a meaning.
std::string refusal(const TSourceOutline& outline, const std::string& name,
                    TSymbolStyle form) {
  // all_of is true of an empty name, hence the separate check.
  const bool word =
      !name.empty() && std::all_of(name.begin(), name.end(), wordCharacter);
  // The cast keeps bytes from 0x80 on among the allowed ones where char is signed; without it they
  // would compare below a space.
  const bool sign =
      name.size() == 1 &&
      std::string_view(" \b\t,={}:.").find(name[0]) == std::string_view::npos &&
      static_cast<unsigned char>(name[0]) > ' ';
  if (!word && !sign)
    return "A topic name is a word of letters, digits and underscores, or "
           "one sign";
  // Counted in bytes of the source encoding, since renameAt passes the encoded name.
  if (name.size() > 79) return "A topic name has at most 79 characters";
  if (form == TSymbolStyle::cHeader && !makesIdentifier(name))
    return "Topic name \"" + name + "\" does not make an identifier";
  // A name that is merely referenced counts as taken too: those references would otherwise start
  // to lead to the renamed topic.
  if (outline.definition(name) != nullptr ||
      !outline.referencesTo(name).empty())
    return "The name " + name + " is taken";
  return {};
}

}  // namespace

TByteRange nameRange(const TOutlineName& name) {
  return {{name.line, name.begin}, {name.line, name.end}};
}

TByteRange targetRange(const TOutlineReference& reference) {
  return {{reference.line, reference.targetBegin},
          {reference.line, reference.targetEnd}};
}

TByteRange referenceRange(const TOutlineReference& reference) {
  return {{reference.line, reference.open}, {reference.line, reference.close}};
}

// Names are tried before references. A name also matches at the place just behind its last
// character, where a cursor stands after typing it: with begin 7 and end 12, columns 7 to 12
// match. A reference matches strictly between its ends: with open 10 and close 20, columns 11 to
// 19. The index in the result counts in the topic's references if the flag is true, else in its
// names.
std::optional<TSymbolAt> symbolAt(const TSourceOutline& outline,
                                  TBytePlace place) {
  const int t = outline.topicAt(place.line);
  if (t < 0) return std::nullopt;
  const TOutlineTopic& topic = topicOf(outline, t);
  for (std::size_t i = 0; i < topic.names.size(); ++i) {
    const TOutlineName& name = topic.names[i];
    if (name.line == place.line && place.column >= name.begin &&
        place.column <= name.end)
      return TSymbolAt{name.name, nameRange(name), false, t,
                       static_cast<int>(i)};
  }
  for (std::size_t i = 0; i < topic.references.size(); ++i) {
    const TOutlineReference& reference = topic.references[i];
    if (reference.line == place.line && place.column > reference.open &&
        place.column < reference.close)
      return TSymbolAt{reference.target, targetRange(reference), true, t,
                       static_cast<int>(i)};
  }
  return std::nullopt;
}

// Null both where there is no symbol and where a reference leads to a name without a definition.
json definitionAt(const TLspDocument& document, TBytePlace place) {
  const auto symbol = symbolAt(document.outline(), place);
  if (!symbol) return nullptr;
  const TOutlineName* name = document.outline().definition(symbol->name);
  if (name == nullptr) return nullptr;
  return locationJson(document, nameRange(*name));
}

json referencesAt(const TLspDocument& document, TBytePlace place,
                  bool withDeclaration) {
  json result = json::array();
  const auto symbol = symbolAt(document.outline(), place);
  if (!symbol) return result;
  const TSourceOutline& outline = document.outline();
  if (withDeclaration)
    if (const TOutlineName* name = outline.definition(symbol->name))
      result.push_back(locationJson(document, nameRange(*name)));
  // The lookup goes by name, so references to an undefined target are listed too, and it makes no
  // difference whether the place was on a name or on a reference.
  for (const TOutlineSite& site : outline.referencesTo(symbol->name))
    result.push_back(
        locationJson(document, targetRange(referenceOf(outline, site))));
  return result;
}

json highlightsAt(const TLspDocument& document, TBytePlace place) {
  json result = json::array();
  const auto symbol = symbolAt(document.outline(), place);
  if (!symbol) return result;
  const TSourceOutline& outline = document.outline();
  // The protocol's highlight kinds: the definition is shown as a write, each reference as a read.
  constexpr int read = 2;
  constexpr int write = 3;
  if (const TOutlineName* name = outline.definition(symbol->name))
    result.push_back(
        {{"range", rangeJson(document, nameRange(*name))}, {"kind", write}});
  for (const TOutlineSite& site : outline.referencesTo(symbol->name))
    result.push_back({{"range", rangeJson(document, targetRange(referenceOf(
                                                        outline, site)))},
                      {"kind", read}});
  return result;
}

json prepareRenameAt(const TLspDocument& document, TBytePlace place) {
  const auto symbol = symbolAt(document.outline(), place);
  if (!symbol) return nullptr;
  // For a reference this is the range of the target alone, the same part that renameAt replaces.
  return rangeJson(document, symbol->range);
}

json renameAt(const TLspDocument& document, TBytePlace place,
              const std::string& newName, const TSourceEncoding& encoding,
              TSymbolStyle form) {
  const auto symbol = symbolAt(document.outline(), place);
  if (!symbol)
    throw TProtocolError(rpcError::requestFailed,
                         "There is no topic name here to rename");
  // The outline holds names as source bytes, so the check needs the name encoded, while the edits
  // send newName as the client gave it.
  std::string bytes;
  encoding.encode(newName, bytes);
  const TSourceOutline& outline = document.outline();
  if (const std::string why = refusal(outline, bytes, form); !why.empty())
    throw TProtocolError(rpcError::requestFailed, shownText(encoding, why));
  json edits = json::array();
  // Ranges are measured in the unchanged document, as the protocol wants for the edits of one
  // document, so none has to be shifted for the edits before it.
  const auto edit = [&](const TByteRange& range) {
    edits.push_back(
        {{"range", rangeJson(document, range)}, {"newText", newName}});
  };
  if (const TOutlineName* name = outline.definition(symbol->name))
    edit(nameRange(*name));
  for (const TOutlineSite& site : outline.referencesTo(symbol->name))
    edit(targetRange(referenceOf(outline, site)));
  // The nested braces make "changes" an object whose one key is the document's URI, since a list
  // of pairs that begin with a string becomes a JSON object.
  return {{"changes", {{document.uri(), edits}}}};
}
