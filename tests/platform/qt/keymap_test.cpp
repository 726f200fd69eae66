// Qt key events -> the program's virtual-key codes and shift bits.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/keys.h"
#include "platform/qt/keymap.h"

using namespace platform;
using platform::qt::virtualKey;

// Shift bits add up: Shift 1, Ctrl 2, and all three modifiers 7, which leaves 4 for Alt.
TEST(KeyMap, QtKeysBecomeVirtualKeyCodes) {
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    int code, shift;
  };
  const Qt::KeyboardModifiers none = Qt::NoModifier, kp = Qt::KeypadModifier;
  // Keypad digits map to 96 to 105, unlike the top-row 1 (49); Plus and Equal share 187; keypad
  // Plus and Minus have their own codes; keypad Down keeps 40.
  const Case cases[] = {
      {Qt::Key_Escape, none, 27, 0},
      {Qt::Key_A, none, 65, 0},
      {Qt::Key_Z, Qt::ShiftModifier, 90, 1},
      {Qt::Key_Z, Qt::ControlModifier, 90, 2},
      {Qt::Key_X, Qt::AltModifier | Qt::ControlModifier | Qt::ShiftModifier, 88, 7},
      {Qt::Key_F1, none, 112, 0},
      {Qt::Key_F6, none, 117, 0},
      {Qt::Key_F9, none, 120, 0},
      {Qt::Key_F11, none, 122, 0},
      {Qt::Key_F12, none, 123, 0},
      {Qt::Key_Left, none, 37, 0},
      {Qt::Key_Up, none, 38, 0},
      {Qt::Key_Right, none, 39, 0},
      {Qt::Key_Down, kp, 40, 0},
      {Qt::Key_Home, none, 36, 0},
      {Qt::Key_End, none, 35, 0},
      {Qt::Key_PageUp, none, 33, 0},
      {Qt::Key_PageDown, none, 34, 0},
      {Qt::Key_0, kp, 96, 0},
      {Qt::Key_1, kp, 97, 0},
      {Qt::Key_3, kp, 99, 0},
      {Qt::Key_9, kp, 105, 0},
      {Qt::Key_1, none, 49, 0},
      {Qt::Key_Plus, none, 187, 0},
      {Qt::Key_Equal, none, 187, 0},
      {Qt::Key_Minus, none, 189, 0},
      {Qt::Key_Plus, kp, 107, 0},
      {Qt::Key_Minus, kp, 109, 0},
      {Qt::Key_Return, none, 13, 0},
      {Qt::Key_Delete, none, 46, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Every listed key must produce a value, so ASSERT stops this case before dereferencing.
    const auto v = virtualKey(c.key, c.mods);
    ASSERT_TRUE(v.has_value());
    EXPECT_EQ(v->KeyCode, c.code);
    EXPECT_EQ(v->Shift, c.shift);
  }
}

TEST(KeyMap, ModifierOnlyPressesAreIgnoredAndEventsWork) {
  // A press of a modifier key alone yields no value, even while a modifier is held.
  for (int k : {Qt::Key_Shift, Qt::Key_Control, Qt::Key_Alt, Qt::Key_Meta, Qt::Key_AltGr})
    EXPECT_FALSE(virtualKey(k, Qt::ShiftModifier).has_value()) << k;

  // The event overload must agree with the key-and-modifier one, with Ctrl reported as kCtrlMask.
  QKeyEvent e(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier);
  const auto v = virtualKey(e);
  ASSERT_TRUE(v.has_value());
  EXPECT_EQ(v->KeyCode, 90);
  EXPECT_EQ(v->Shift, kCtrlMask);
}
