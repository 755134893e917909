/*
 * Rewrites a growing line in place: a doubled brace shrinks to one, and a closed reference shrinks
 * to its text once the checker accepts it. The scan position survives between calls, so bytes must
 * arrive in source order, with places followed from the first call.
 */
#include "decompile/reference_scan.h"

bool feedScan(TReferenceScan& scan, std::string_view bytes, std::size_t fed,
              const TNoteCheck& check, TScanPlaces* places) {
  constexpr std::size_t npos = TReferenceScan::npos;
  std::string& line = scan.line;
  line += bytes;
  if (places != nullptr) {
    for (std::size_t k = 0; k < bytes.size(); ++k)
      places->source.push_back(fed + k);
    places->linked.resize(line.size(), false);
  }
  const auto erase = [&](std::size_t at, std::size_t count) {
    line.erase(at, count);
    if (places == nullptr) return;
    const auto from = static_cast<std::ptrdiff_t>(at);
    const auto to = static_cast<std::ptrdiff_t>(at + count);
    places->source.erase(places->source.begin() + from,
                         places->source.begin() + to);
    places->linked.erase(places->linked.begin() + from,
                         places->linked.begin() + to);
  };
  scan.waiting = npos;
  for (;;) {
    const std::size_t p = line.find('{', scan.search);
    if (p == npos) return true;
    if (p + 1 < line.size() && line[p + 1] == '{') {
      // Resuming at p + 2 passes over the character after the pair, even a third brace; only a
      // later step back reaches it.
      erase(p + 1, 1);
      scan.search = p + 2;
      continue;
    }
    const std::size_t close =
        p + 1 < line.size() ? line.find('}', p + 1) : npos;
    // The search position stays put, so the next call retries this brace.
    if (close == npos) {
      scan.waiting = p;
      return true;
    }
    const std::size_t colon = line.find(':', p + 1);
    const bool named = colon != npos && colon < close;
    const std::size_t span = (named ? colon : close) - p - 1;
    const std::string_view target =
        named ? std::string_view(line).substr(colon + 1, close - colon - 1)
              : std::string_view(line).substr(p + 1, span);
    // The target views the line, so this must precede the erasing.
    if (!check.accepts(scan.noted, p, span, target)) return false;
    ++scan.noted;
    if (named) erase(p + 1 + span, close - (p + 1 + span));
    for (std::size_t k = p + 1; k < p + 1 + span; ++k) {
      if (line[k] == ' ') line[k] = boundBlank;
      if (places != nullptr) places->linked[k] = true;
    }
    // Closing brace first, so p stays valid: "{it:A}" has span 2, becomes "it" and resumes at 1.
    erase(p + 1 + span, 1);
    erase(p, 1);
    // It goes on at the last character of the reference's text, or before
    // an empty one.
    scan.search = p + span >= 1 ? p + span - 1 : 0;
  }
}
