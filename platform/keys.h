// The program's virtual-key codes and shift bits. platform/qt/keymap.h turns
// Qt key events into these.
#pragma once

namespace platform {

// Shift state bits.
constexpr int kShiftMask = 1;
constexpr int kCtrlMask = 2;
constexpr int kAltMask = 4;

// Virtual-key codes.
constexpr int kVkBack = 8;
constexpr int kVkTab = 9;
constexpr int kVkReturn = 13;
constexpr int kVkEscape = 27;
constexpr int kVkSpace = 32;
constexpr int kVkPrior = 33;   // Page Up
constexpr int kVkNext = 34;    // Page Down
constexpr int kVkEnd = 35;
constexpr int kVkHome = 36;
constexpr int kVkLeft = 37;
constexpr int kVkUp = 38;
constexpr int kVkRight = 39;
constexpr int kVkDown = 40;
constexpr int kVkInsert = 45;
constexpr int kVkDelete = 46;
constexpr int kVk0 = 48;       // main digits 48..57
constexpr int kVkA = 65;       // letters 65..90
constexpr int kVkNumpad0 = 96; // keypad digits 96..105
constexpr int kVkMultiply = 106;
constexpr int kVkAdd = 107;
constexpr int kVkSubtract = 109;
constexpr int kVkDecimal = 110;
constexpr int kVkDivide = 111;
constexpr int kVkF1 = 112;     // F1..F12 112..123
constexpr int kVkOemPlus = 187;   // main "+" / "=" key
constexpr int kVkOemMinus = 189;  // main "-" key

}  // namespace platform
