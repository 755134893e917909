#pragma once

#include "viewer/interactive_viewer.h"
#include "viewer/view_keys.h"

// The terminal, driven through ncurses, for as long as the object lives:
// raw keys without echo, the mouse, no cursor. The terminal is given back
// as it was on every way out: destruction (also while an exception passes),
// exit(), and the ending signals (interrupt, termination, hang-up, quit),
// which make read() return TKey::interrupt; endingSignal() then names the
// signal so the caller can end with it once the screen is gone.
class TCursesScreen {
 public:
  // Throws std::runtime_error, with a one-line message that points to
  // --print, when the terminal cannot show the viewer: TERM unset, unknown
  // or without cursor addressing (a dumb terminal), or a window smaller
  // than minimumWidth by minimumHeight. Colours are used when `colour` is
  // set and the terminal has them; references stand out either way.
  explicit TCursesScreen(bool colour);
  ~TCursesScreen();
  TCursesScreen(const TCursesScreen&) = delete;
  TCursesScreen& operator=(const TCursesScreen&) = delete;

  int width() const;
  int height() const;

  void draw(const TFrame& frame);
  // Waits for the next key. A lone Esc is given after a short delay, an
  // escape sequence the viewer does not know as TKey::none.
  TInput read();
  // From now on read() also ends its wait, with TKey::wake, when the
  // descriptor can be read (-1 for none).
  void wakeOn(int descriptor);

  // The ending signal that arrived, or 0.
  static int endingSignal();
};
