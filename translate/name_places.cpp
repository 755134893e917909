/*
 * Keeps, for each name entry of the running compile, the places where it was used and defined, and
 * builds the redefinition error and the unresolved-name warning from them. Uses gather in the
 * compilation's book until noteDefinition clears them, and the report functions later look the
 * entry up there. When places are not kept, the note functions leave the book alone and the
 * messages carry their bare text.
 */
#include "translate/name_places.h"

#include <string>

#include "translate/compilation.h"
#include "translate/name_suggestion.h"
#include "translate/name_table.h"

namespace {

TNamePlaceBook& namePlaces() {
  return thisCompilation().namePlaces;
}

bool keepingPlaces() {
  return thisCompilation().keepsPlaces();
}

// The classic form shows the line counter as it stands, as it always has,
// wherever the message points.
TSourcePlace shownPlace(TSourcePlace place) {
  if (thisCompilation().settings.diagnosticsForm == TDiagnosticsForm::classic)
    place.counter = lineNumber;
  return place;
}

}  // namespace

void noteDefinition(const TNameEntry& entry, const TSourcePlace& place) {
  if (!keepingPlaces()) return;
  // The key is the entry's address, so an entry has to stay where it is while its places may still
  // be looked up.
  TNamePlaces& places = namePlaces()[&entry];
  places.definition = place;
  places.uses = {};
  places.moreUses = 0;
}

void noteUse(const TNameEntry& entry, const TSourcePlace& place) {
  if (!keepingPlaces()) return;
  TNamePlaces& places = namePlaces()[&entry];
  // Room for seven places: the first use, five for notes, and one for the closing note to point
  // at. moreUses grows only once the list is full.
  if (places.uses.size() < 1 + usesNoted + 1)
    places.uses.push_back(place);
  else
    ++places.moreUses;
}

TSourcePlace definitionPlace(const TNameEntry& entry) {
  const auto found = namePlaces().find(&entry);
  return found == namePlaces().end() ? placeless() : found->second.definition;
}

void reportRedefinition(const TNameEntry& entry, const TSourcePlace& place) {
  const std::string text = "Redefinition of " + entry.name;
  if (!keepingPlaces()) reportError(text);
  reportErrorAt(shownPlace(place), text,
                {{definitionPlace(entry), "first defined here"}});
}

void reportUnresolvedName(const TNameEntry& entry) {
  // Its definition was in a topic a check skipped for an error.
  if (thisCompilation().skippedNames.contains(entry.name)) return;
  const std::string text =
      "Unresolved forward reference \"" + entry.name + "\"";
  const auto found = namePlaces().find(&entry);
  // The warning below is placed at uses.front(), so it needs at least one noted use.
  if (!keepingPlaces() || found == namePlaces().end() ||
      found->second.uses.empty()) {
    reportWarning(text);
    return;
  }
  const std::vector<TSourcePlace>& uses = found->second.uses;
  // With nine uses the list holds seven and moreUses is 2. Then noted is 6, notes go to uses[1] to
  // uses[5], and more is 2 + (7 - 6) = 3, told at uses[6].
  const std::size_t noted =
      uses.size() < 1 + usesNoted ? uses.size() : 1 + usesNoted;
  std::vector<TDiagnosticNote> notes;
  TCompilation& compilation = thisCompilation();
  // The comparison budget is the compilation's own and shrinks with each search, so a later
  // warning may get no suggestion.
  const TNameEntry* suggested =
      suggestedName(nameTable(), entry.name, compilation.suggestionComparisons);
  if (suggested != nullptr)
    notes.push_back(
        {definitionPlace(*suggested),
         "did you mean \"" + suggested->name + "\"? (defined here)"});
  for (std::size_t i = 1; i < noted; ++i)
    notes.push_back({uses[i], "also used here"});
  const std::int32_t more =
      found->second.moreUses + static_cast<std::int32_t>(uses.size() - noted);
  if (more > 0)
    notes.push_back({uses[noted], "and " + std::to_string(more) + " more " +
                                      (more == 1 ? "use" : "uses") +
                                      " from here on"});
  TDiagnostic warning{TSeverity::warning, text, shownPlace(uses.front()),
                      std::move(notes)};
  if (suggested != nullptr) warning.suggestion = suggested->name;
  compilation.report(std::move(warning));
}
