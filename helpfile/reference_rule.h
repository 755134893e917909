#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "helpfile/help_format.h"

// How a line of topic text gives up its cross references, defined once:
// the compiler reads sources by it and the decompiler tries sources out on
// it. The line changes as the scan goes, and the search index moves over
// it:
//
//   1. The first "{" at or after the search index; none ends the scan.
//   2. A "{" right after it: that second brace goes, one literal "{"
//      stays, and the search goes on two characters on, passing over the
//      character after the literal brace.
//   3. Otherwise the first "}" after it ends the reference; none leaves
//      the "{" unterminated, which ends the scan there.
//   4. The first ":" before that "}" splits the body into the link's text
//      and its target; without one the target is the whole body, its
//      blanks kept. The reference is noted (its text's index in the line
//      as it will stand, the text's length, the target).
//   5. The ":" and the target go, the text's blanks become boundBlank, the
//      "}" and the "{" go.
//   6. The search goes on at the last character of the text, or at the
//      start of the line before an empty one, so that a "{" ending a text
//      opens a reference of its own.
//
// `TLine` is the line, changed in place; it has
//   std::size_t size() const;
//   char at(std::size_t index) const;
//   std::size_t find(char c, std::size_t from, std::size_t to) const;
//       the first index of c in [from, to), or `to`
//   void erase(std::size_t index, std::size_t count);
//   void bindBlanks(std::size_t index, std::size_t count);
//   bool note(std::size_t index, std::size_t span, std::size_t targetIndex,
//             std::size_t targetLength);
//       before the reference is taken out; false stops the scan
// A search index past the line's end finds nothing yet: a caller that adds
// bytes to the line may run the scan on from where it stopped.
enum class TScanEnd { done, unterminated, refused };

template <class TLine>
TScanEnd scanReferences(TLine& line, std::size_t& search, std::size_t& brace) {
  for (;;) {
    const std::size_t size = line.size();
    if (search >= size) return TScanEnd::done;
    const std::size_t p = line.find('{', search, size);
    if (p == size) return TScanEnd::done;
    if (p + 1 < size && line.at(p + 1) == '{') {
      line.erase(p + 1, 1);
      search = p + 2;
      continue;
    }
    const std::size_t close = line.find('}', p + 1, size);
    if (close == size) {
      brace = p;
      return TScanEnd::unterminated;
    }
    const std::size_t colon = line.find(':', p + 1, close);
    const std::size_t span = colon - p - 1;
    const bool named = colon != close;
    if (!line.note(p, span, named ? colon + 1 : p + 1,
                   named ? close - colon - 1 : span))
      return TScanEnd::refused;
    if (named) line.erase(colon, close - colon);
    line.bindBlanks(p + 1, span);
    line.erase(p + 1 + span, 1);
    line.erase(p, 1);
    search = p + span >= 1 ? p + span - 1 : 0;
  }
}

// A reference as the scan notes it.
struct TScannedReference {
  std::size_t index = 0;  // of its text in the line left
  std::size_t span = 0;
  std::string target;
  bool operator==(const TScannedReference&) const = default;
};

// The rule applied to a whole line, as plainly as it reads: what is left
// of the line, the references noted, and where an unterminated "{" stopped
// the scan (npos for none). The measure of the compiler's faster readers.
struct TScannedLine {
  std::string text;
  std::vector<TScannedReference> references;
  std::size_t unterminated = std::string::npos;
};

TScannedLine scanLine(std::string_view line);
