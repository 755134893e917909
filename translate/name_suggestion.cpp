/*
 * Picks the defined name that an unresolved one most likely meant. suggestedName walks the name
 * table and grades each defined entry with nameCloseness, which tries the cheap comparisons first
 * and calls nameDistance only when they fail. The distance works in three rows kept per thread, so
 * repeated comparisons reuse their memory.
 */
#include "translate/name_suggestion.h"

#include <algorithm>
#include <string>
#include <vector>

#include "translate/name_table.h"

namespace {

char lowered(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool sameIgnoringCase(std::string_view a, std::string_view b) {
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(),
                    [](char x, char y) { return lowered(x) == lowered(y); });
}

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

bool sameIgnoringBlanks(std::string_view a, std::string_view b) {
  std::size_t i = 0;
  std::size_t j = 0;
  for (;;) {
    while (i < a.size() && isBlank(a[i])) ++i;
    while (j < b.size() && isBlank(b[j])) ++j;
    // Blanks are skipped on both sides before this test, so trailing ones do not count as a
    // difference.
    if (i == a.size() || j == b.size()) return i == a.size() && j == b.size();
    if (a[i++] != b[j++]) return false;
  }
}

// The rows of the distance table, kept from one comparison to the next.
thread_local std::vector<std::size_t> rows[3];

}  // namespace

std::size_t nameDistance(std::string_view a, std::string_view b,
                         std::size_t most) {
  const std::size_t n = a.size();
  const std::size_t m = b.size();
  // Each edit changes the length by at most one, so a larger difference in length already rules
  // the pair out.
  if ((n > m ? n - m : m - n) > most) return most + 1;
  // Three rows of the optimal string alignment table.
  for (std::vector<std::size_t>& row : rows) row.resize(m + 1);
  std::vector<std::size_t>& before = rows[0];
  std::vector<std::size_t>& previous = rows[1];
  std::vector<std::size_t>& current = rows[2];
  // Row 0: making the first j bytes of b from nothing takes j insertions.
  for (std::size_t j = 0; j <= m; ++j) previous[j] = j;
  for (std::size_t i = 1; i <= n; ++i) {
    current[0] = i;
    std::size_t rowLeast = current[0];
    for (std::size_t j = 1; j <= m; ++j) {
      const std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
      std::size_t best = std::min(
          {previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
      // A swap goes back two rows. For "Stetings" and "Settings", at i = 3 and j = 3, "te" meets
      // "et" and before[1] is 0, which gives 1 instead of 2.
      if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
        best = std::min(best, before[j - 2] + 1);
      current[j] = best;
      rowLeast = std::min(rowLeast, best);
    }
    // Later rows cannot fall below this row's least value; a swap that jumps over the row costs 1
    // as well, so stopping here is exact.
    if (rowLeast > most) return most + 1;
    // The rows move up by one and the oldest becomes the next to be overwritten, so after the loop
    // the last finished row is in previous.
    std::swap(before, previous);
    std::swap(previous, current);
  }
  return std::min(previous[m], most + 1);
}

int nameCloseness(std::string_view wanted, std::string_view defined) {
  if (wanted == defined) return -1;
  if (sameIgnoringCase(wanted, defined) || sameIgnoringBlanks(wanted, defined))
    return 0;
  // The length of the wanted name alone sets the bound: "Ed" does not reach "Edit" at distance 2.
  const std::size_t most = wanted.size() <= 4 ? 1 : 2;
  const std::size_t distance = nameDistance(wanted, defined, most);
  return distance <= most ? static_cast<int>(distance) : -1;
}

const TNameEntry* suggestedName(TNameTable& table, std::string_view wanted,
                                std::int64_t& comparisonsLeft) {
  const TNameEntry* best = nullptr;
  // One more than the largest closeness, 2, so the first candidate is accepted; the strict
  // comparison below then keeps the earlier of two equals.
  int bestCloseness = 3;
  for (std::int32_t i = 0; i < table.itemCount && comparisonsLeft > 0; ++i) {
    const auto* entry = static_cast<const TNameEntry*>(table.itemAt(i));
    // Entries that are only referenced are passed over without using up the budget.
    if (!entry->defined) continue;
    --comparisonsLeft;
    const int closeness = nameCloseness(wanted, entry->name);
    if (closeness >= 0 && closeness < bestCloseness) {
      best = entry;
      bestCloseness = closeness;
    }
  }
  return best;
}
