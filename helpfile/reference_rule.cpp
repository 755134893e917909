/*
 * Finds the references in one line of plain text by handing scanReferences a small adapter,
 * through which it reads and edits the line and records what it finds.
 */
#include "helpfile/reference_rule.h"

#include <algorithm>

namespace {

// Holds a reference, so edits land directly in the result scanLine returns.
struct TPlainLine {
  TScannedLine& scanned;

  std::size_t size() const { return scanned.text.size(); }
  char at(std::size_t index) const { return scanned.text[index]; }
  // Returns `to`, not npos, when the character is absent.
  std::size_t find(char c, std::size_t from, std::size_t to) const {
    const auto begin = scanned.text.begin();
    return static_cast<std::size_t>(
        std::find(begin + static_cast<std::ptrdiff_t>(from),
                  begin + static_cast<std::ptrdiff_t>(to), c) -
        begin);
  }
  void erase(std::size_t index, std::size_t count) {
    scanned.text.erase(index, count);
  }
  void bindBlanks(std::size_t index, std::size_t count) {
    for (std::size_t k = index; k < index + count; ++k)
      if (scanned.text[k] == ' ') scanned.text[k] = boundBlank;
  }
  bool note(std::size_t index, std::size_t span, std::size_t targetIndex,
            std::size_t targetLength) {
    // The target is copied out, so later erasures cannot change it.
    scanned.references.push_back(
        {index, span, scanned.text.substr(targetIndex, targetLength)});
    return true;
  }
};

}  // namespace

TScannedLine scanLine(std::string_view line) {
  TScannedLine scanned{std::string(line), {}, std::string::npos};
  TPlainLine plain{scanned};
  std::size_t search = 0;
  std::size_t brace = 0;
  // Stays npos unless the scan ends inside an open reference.
  if (scanReferences(plain, search, brace) == TScanEnd::unterminated)
    scanned.unterminated = brace;
  return scanned;
}
