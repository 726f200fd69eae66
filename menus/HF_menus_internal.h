// Shared between the menu units; not for other windows.
#pragma once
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
