// Qt key events -> virtual-key codes.
#include "platform/qt/keymap.h"

#include <QKeyEvent>

#include "platform/keys.h"

namespace platform::qt {

// Each modifier adds its own mask, so Ctrl+Shift gives kShiftMask | kCtrlMask. Other modifiers,
// the keypad flag included, add nothing.
int shiftBits(Qt::KeyboardModifiers m) {
  return ((m & Qt::ShiftModifier) ? kShiftMask : 0) | ((m & Qt::ControlModifier) ? kCtrlMask : 0) |
         ((m & Qt::AltModifier) ? kAltMask : 0);
}

std::optional<VirtualKey> virtualKey(int key, Qt::KeyboardModifiers m) {
  const int shift = shiftBits(m);
  const bool keypad = m & Qt::KeypadModifier;
  auto vk = [&](int code) { return std::optional<VirtualKey>(VirtualKey{code, shift}); };

  // Digits, letters and F1–F12 are offsets into runs of consecutive codes. Keypad 5 gives
  // kVkNumpad0 + 5, the top-row 5 gives kVk0 + 5, and Ctrl+C gives kVkA + 2 with kCtrlMask.
  if (key >= Qt::Key_0 && key <= Qt::Key_9)
    return vk((keypad ? kVkNumpad0 : kVk0) + (key - Qt::Key_0));
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return vk(kVkA + (key - Qt::Key_A));
  if (key >= Qt::Key_F1 && key <= Qt::Key_F12) return vk(kVkF1 + (key - Qt::Key_F1));
  switch (key) {
    case Qt::Key_Escape: return vk(kVkEscape);
    case Qt::Key_Backspace: return vk(kVkBack);
    case Qt::Key_Tab:
    // Qt reports Shift+Tab as Backtab; it maps to Tab, and the Shift bit still comes from the
    // modifiers.
    case Qt::Key_Backtab: return vk(kVkTab);
    case Qt::Key_Return:
    case Qt::Key_Enter: return vk(kVkReturn);
    case Qt::Key_Space: return vk(kVkSpace);
    case Qt::Key_PageUp: return vk(kVkPrior);
    case Qt::Key_PageDown: return vk(kVkNext);
    case Qt::Key_End: return vk(kVkEnd);
    case Qt::Key_Home: return vk(kVkHome);
    case Qt::Key_Left: return vk(kVkLeft);
    case Qt::Key_Up: return vk(kVkUp);
    case Qt::Key_Right: return vk(kVkRight);
    case Qt::Key_Down: return vk(kVkDown);
    case Qt::Key_Insert: return vk(kVkInsert);
    case Qt::Key_Delete: return vk(kVkDelete);
    // Asterisk and slash have a code only from the keypad; otherwise they fall through to nullopt.
    case Qt::Key_Asterisk:
      if (keypad) return vk(kVkMultiply);
      break;
    case Qt::Key_Slash:
      if (keypad) return vk(kVkDivide);
      break;
    case Qt::Key_Plus: return vk(keypad ? kVkAdd : kVkOemPlus);
    // Outside the keypad, plus and equals share kVkOemPlus, as minus and underscore share
    // kVkOemMinus.
    case Qt::Key_Equal: return vk(kVkOemPlus);
    case Qt::Key_Minus: return vk(keypad ? kVkSubtract : kVkOemMinus);
    case Qt::Key_Underscore: return vk(kVkOemMinus);
    // Period and comma map to kVkDecimal only from the keypad.
    case Qt::Key_Period:
    case Qt::Key_Comma:
      if (keypad) return vk(kVkDecimal);
      break;
    default: break;
  }
  return std::nullopt;  // modifier-only presses and keys without a code
}

std::optional<VirtualKey> virtualKey(const QKeyEvent& e) {
  return virtualKey(e.key(), e.modifiers());
}

}  // namespace platform::qt
