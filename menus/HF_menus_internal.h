// Shared between the menu units; not for other windows.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "menus/HF_menus.h"

class QMainWindow;

// The handler of a control: one of the two is set.
struct HFMenuHandler {
  std::string_view name;
  void (*indexed)(int16_t Index) = nullptr;
  void (*plain)() = nullptr;
};
// The handler of a control name; nullptr for controls without one (menus of
// the bar, submenu headers outside arrays, separators, "Bildstatistik").
const HFMenuHandler* HFMenuHandlerOf(std::string_view name);

// The window whose menus HFBuildMenus built last (nullptr when it is gone).
QMainWindow* HFMenuHost();

// Issues a command with copies of the values, as the menu items do.
void HFMenuSqueeze(const std::string& name, const std::string& type, int32_t i1 = 0, int32_t i2 = 0, int32_t i3 = 0,
                   int32_t i4 = 0, double r1 = 0, double r2 = 0, const std::string& s1 = {},
                   const std::string& s2 = {});

// One row of a four-value dialog: label, limits and first value. A row with
// equal limits is not shown.
struct HFDialogRow {
  const char* label;
  double min, max, standard;
  bool shown() const { return min != max; }
};
inline constexpr HFDialogRow HFDialogNoRow{"", 0, 0, 0};
// Its short form in the menu units' row lists.
inline constexpr HFDialogRow kNo = HFDialogNoRow;
// Shows the real-number dialog over the remembered values s (their first
// values on first use). byReference: s itself goes to the dialog, which
// writes it back also after a cancel; otherwise s changes only after OK.
// Rows not shown never touch s. True after OK.
bool HFMenuAskReal(const std::string& caption, const std::string& text, HFDialogValues& s,
                   const HFDialogRow (&rows)[4], bool byReference);
// The same with the whole-number dialog over three remembered values.
bool HFMenuAskLong(const std::string& caption, const std::string& text, bool& initialized,
                   std::array<int32_t, 3>& values, const HFDialogRow (&rows)[3], bool byReference);
