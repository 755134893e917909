/*
 * Maps the characters that followed an Esc to a key by searching a constant table for an exact
 * match. Empty input means the Esc stood alone, and anything not in the table gives TKey::none.
 */
#include "viewer/view_keys.h"

#include <array>

namespace {

struct TSequence {
  std::u32string_view text;
  TKey key;
};

// Whole strings are compared, so the order of entries does not matter and no entry can hide a
// longer one. Cursor keys appear twice because terminals send [ or O depending on their keypad
// mode.
constexpr std::array knownSequences{
    TSequence{U"[1;3D", TKey::back}, TSequence{U"[Z", TKey::backTab},
    TSequence{U"[A", TKey::up},      TSequence{U"OA", TKey::up},
    TSequence{U"[B", TKey::down},    TSequence{U"OB", TKey::down},
    TSequence{U"[C", TKey::right},   TSequence{U"OC", TKey::right},
    TSequence{U"[D", TKey::left},    TSequence{U"OD", TKey::left},
    TSequence{U"[5~", TKey::pageUp}, TSequence{U"[6~", TKey::pageDown},
    TSequence{U"[H", TKey::home},    TSequence{U"OH", TKey::home},
    TSequence{U"[1~", TKey::home},   TSequence{U"[7~", TKey::home},
    TSequence{U"[F", TKey::end},     TSequence{U"OF", TKey::end},
    TSequence{U"[4~", TKey::end},    TSequence{U"[8~", TKey::end},
};

}  // namespace

TKey escapeSequence(std::u32string_view rest) {
  if (rest.empty()) return TKey::escape;
  for (const TSequence& sequence : knownSequences) {
    if (rest == sequence.text) return sequence.key;
  }
  return TKey::none;
}
