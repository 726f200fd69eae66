// Qt key events -> the program's virtual-key codes and shift bits
// (platform/keys.h).
#pragma once
#include <Qt>
#include <optional>

class QKeyEvent;

namespace platform::qt {

struct VirtualKey {
  int KeyCode = 0;  // virtual-key code
  int Shift = 0;    // kShiftMask | kCtrlMask | kAltMask
};

// The shift bits of Qt modifiers.
int shiftBits(Qt::KeyboardModifiers modifiers);
// nullopt for modifier-only presses and keys without a code.
std::optional<VirtualKey> virtualKey(int qtKey, Qt::KeyboardModifiers modifiers);
std::optional<VirtualKey> virtualKey(const QKeyEvent& event);

}  // namespace platform::qt
