#include "viewer/view_keys.h"

#include <gtest/gtest.h>

namespace {

TEST(EscapeSequence, KnownAndUnknown) {
  struct {
    std::u32string_view rest;
    TKey key;
  } const cases[] = {
      {U"", TKey::escape},     // a lone Esc
      {U"[1;3D", TKey::back},  // Alt-Left
      {U"[Z", TKey::backTab},  // Shift-Tab
      {U"OA", TKey::up},       // application-mode cursor key
      {U"[6~", TKey::pageDown}, {U"[4~", TKey::end},
      {U"[1;5C", TKey::none},  // Ctrl-Right: not a key of the viewer
      {U"[200~", TKey::none},  // start of a bracketed paste
      {U"q", TKey::none},      // Alt-q, not Esc followed by q
      {U"[", TKey::none},      // a sequence cut short
  };
  for (const auto& c : cases) {
    EXPECT_EQ(escapeSequence(c.rest), c.key)
        << std::string(c.rest.begin(), c.rest.end());
  }
}

}  // namespace
