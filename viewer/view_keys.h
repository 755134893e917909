#pragma once

#include <string_view>

// The keys the viewer knows, decoded from the terminal.
enum class TKey {
  none,       // nothing the viewer acts on (an unknown escape sequence)
  character,  // a printable character, in TInput::ch
  up,
  down,
  left,
  right,
  pageUp,
  pageDown,
  home,
  end,
  tab,
  backTab,
  enter,
  backspace,
  back,           // Alt-Left
  nextTopic,      // Ctrl-N
  previousTopic,  // Ctrl-P
  escape,         // a lone Esc
  interrupt,      // Ctrl-C
  mouse,          // a button press at TInput::row, TInput::column
  wheelUp,
  wheelDown,
  resize,
  wake,  // the descriptor the screen was told to wake on can be read
};

struct TInput {
  TKey key = TKey::none;
  char32_t ch = 0;
  int row = 0;
  int column = 0;
};

// The key meant by the bytes that followed an Esc in one burst of input
// (the Esc itself not included): nothing is a lone Esc, and sequences the
// viewer does not know give TKey::none, so that they are not taken as
// separate keystrokes.
//   ""        => escape
//   "[1;3D"   => back (Alt-Left)
//   "[Z"      => backTab
//   "[A" "OA" => up, and so on for the other arrows
//   "[5~"     => pageUp,  "[6~" => pageDown
//   "[H" "OH" "[1~" "[7~" => home,  "[F" "OF" "[4~" "[8~" => end
//   "[1;5C"   => none (a key the viewer has no use for)
//   "x"       => none (Alt-x)
TKey escapeSequence(std::u32string_view rest);
