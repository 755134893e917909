/*
 * Appends a piece of source to the scan's line and runs scanReferences over it through an adapter
 * that edits the line and the optional places together, so their indexes keep matching. The state
 * between calls lives in the caller's TReferenceScan, so pieces must come in order, and the same
 * places must go along from the first piece on.
 */
#include "decompile/reference_scan.h"

#include "helpfile/reference_rule.h"

namespace {

// The scan's line, with where each of its bytes came from.
struct TFollowedLine {
  TReferenceScan& scan;
  const TNoteCheck& check;
  TScanPlaces* places;

  std::size_t size() const { return scan.line.size(); }
  char at(std::size_t index) const { return scan.line[index]; }
  std::size_t find(char c, std::size_t from, std::size_t to) const {
    // Cutting the view at `to` bounds the search; a miss gives `to`, not npos.
    const std::size_t found =
        std::string_view(scan.line).substr(0, to).find(c, from);
    return found == std::string_view::npos ? to : found;
  }
  void erase(std::size_t index, std::size_t count) {
    scan.line.erase(index, count);
    if (places == nullptr) return;
    const auto from = static_cast<std::ptrdiff_t>(index);
    const auto to = static_cast<std::ptrdiff_t>(index + count);
    places->source.erase(places->source.begin() + from,
                         places->source.begin() + to);
    places->linked.erase(places->linked.begin() + from,
                         places->linked.begin() + to);
  }
  void bindBlanks(std::size_t index, std::size_t count) {
    for (std::size_t k = index; k < index + count; ++k) {
      if (scan.line[k] == ' ') scan.line[k] = boundBlank;
      if (places != nullptr) places->linked[k] = true;
    }
  }
  bool note(std::size_t index, std::size_t span, std::size_t targetIndex,
            std::size_t targetLength) {
    // The check sees the count before this reference, so the first is number 0.
    if (!check.accepts(
            scan.noted, index, span,
            std::string_view(scan.line).substr(targetIndex, targetLength)))
      return false;
    ++scan.noted;
    return true;
  }
};

}  // namespace

bool feedScan(TReferenceScan& scan, std::string_view bytes, std::size_t fed,
              const TNoteCheck& check, TScanPlaces* places) {
  scan.line += bytes;
  if (places != nullptr) {
    for (std::size_t k = 0; k < bytes.size(); ++k)
      places->source.push_back(fed + k);
    // New bytes start as not linked; older marks stay.
    places->linked.resize(scan.line.size(), false);
  }
  TFollowedLine line{scan, check, places};
  std::size_t brace = TReferenceScan::npos;
  const TScanEnd end = scanReferences(line, scan.search, brace);
  // Set anew on each call, so a brace these bytes close stops waiting.
  scan.waiting = end == TScanEnd::unterminated ? brace : TReferenceScan::npos;
  return end != TScanEnd::refused;
}
