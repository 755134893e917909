/*
 * Feeds random lines to feedScan in pieces of one to four bytes and compares the text, references
 * and waiting brace with what scanLine gives for the whole line. The seed is fixed, so a failing
 * line comes up again on the next run.
 */
#include "decompile/reference_scan.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "helpfile/reference_rule.h"

namespace {

// Keeps every reference the scan notes.
class TRecordedNotes : public TNoteCheck {
 public:
  bool accepts(std::size_t, std::size_t offset, std::size_t span,
               std::string_view target) const override {
    notes.push_back({offset, span, std::string(target)});
    return true;
  }
  // Mutable because accepts is const in the interface but has to record here.
  mutable std::vector<TScannedReference> notes;
};

// Bytes fed a few at a time leave what the rule leaves of the whole line,
// and the places follow the bytes that stay.
TEST(ReferenceScan, FedInPiecesGivesWhatTheWholeLineGives) {
  std::mt19937_64 rng(7);
  // Five of the ten characters are braces, so nested, empty and unclosed references are frequent.
  const std::string alphabet = "{{{}}:a b\xff";
  for (int round = 0; round < 5000; ++round) {
    std::string line;
    const std::size_t length = rng() % 40;
    while (line.size() < length) line += alphabet[rng() % alphabet.size()];
    TReferenceScan scan;
    TRecordedNotes notes;
    TScanPlaces places;
    for (std::size_t at = 0; at < line.size();) {
      const std::size_t piece = std::min(line.size() - at, 1 + rng() % 4);
      ASSERT_TRUE(feedScan(scan, std::string_view(line).substr(at, piece), at,
                           notes, &places));
      at += piece;
    }
    const TScannedLine whole = scanLine(line);
    EXPECT_EQ(scan.line, whole.text) << line;
    EXPECT_EQ(notes.notes, whole.references) << line;
    EXPECT_EQ(scan.waiting, whole.unterminated) << line;
    // Stops here on a mismatch, since the loop below indexes source by line position.
    ASSERT_EQ(places.source.size(), scan.line.size()) << line;
    for (std::size_t k = 0; k < scan.line.size(); ++k) {
      const char from = line[places.source[k]];
      EXPECT_TRUE(
          from == scan.line[k] ||
          (from == ' ' && scan.line[k] == boundBlank && places.linked[k]))
          << line;
    }
  }
}

}  // namespace
