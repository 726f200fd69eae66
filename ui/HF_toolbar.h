// The main window's toolbar TSchaltflächenleiste: the buttons in the order of
// the row, and what a click on each does (HF::TSchaltflächenleiste_Click
// carries it out).
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "fixlib/FIXLIB.h"

struct HFToolbarButton {
  int16_t index;
  const char* tip;
  bool gapBefore;  // a small gap separates it from the button on its left
};
// The 35 buttons from the left.
std::span<const HFToolbarButton> HFToolbarButtons();

// What a click on a toolbar button does.
struct HFToolbarAction {
  enum Kind : uint8_t {
    Nothing,       // no action
    Handler,       // a menu handler with an Index
    Plain,         // a menu handler or dialog procedure without one
    Command,       // a dispatcher command
    AskedCommand,  // a dispatcher command after the question answered Ja
    Tool,          // selects the mouse tool `tool`
    NotAvailable,  // a handler that does not exist yet: the status line says so
  };
  Kind kind = Nothing;
  const char* handlerName = "";  // Handler, Plain, NotAvailable
  void (*handler)(int16_t Index) = nullptr;
  int16_t index = 0;
  void (*plain)() = nullptr;
  // The dispatcher call (Command, AskedCommand).
  std::string name, type;
  int32_t i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  double r1 = 0, r2 = 0;
  std::string s1, s2;
  std::string question;  // AskedCommand
  int32_t tool = 0;      // Tool
};
// The action of button Index, with d the accumulator's density range.
HFToolbarAction HFToolbarActionOf(int Index, double d);

// White level minus black level of a header, subtracted on the fixed-point
// values and then made a double.
double HFDensityRange(const FIXHeader& hdr);
