// The drawing tools' side of the main window's picture: the mouse handling
// that the picture's events are passed to. The drawing tools set these when
// they are bound; an unset entry ignores the event. X and Y are in the
// picture's drawing scale (x from 0 at the left edge of the view, y from
// -view height at the top to 0 at the bottom), Button and Shift as the
// window system gives them (1 left, 2 right, 4 middle; 1 Shift, 2 Ctrl, 4 Alt).
#pragma once
#include <cstdint>

struct SUBHfmHooks {
  void (*MouseMove)(int16_t Button, int16_t Shift, float X, float Y) = nullptr;
  void (*MouseDown)(int16_t Button, int16_t Shift, float X, float Y) = nullptr;
  void (*MouseUp)(int16_t Button, int16_t Shift, float X, float Y) = nullptr;
  void (*DblClick)() = nullptr;
};
inline SUBHfmHooks SUBHfm;
