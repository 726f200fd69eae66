/*
 * Hooks in the two lettering dialogs: each show function becomes a menu body, and each unload
 * function is filed under its window's name.
 */
#include "lettering/ui/LetteringWindows.h"

#include "core/HFCLOSE.h"
#include "lettering/ui/QFDIAHLZ.h"
#include "lettering/ui/QFDIARAF.h"
#include "menus/HF_menus.h"

void letteringWindowsSetUp() {
  HFMenuBodyOf(HFMenuBody::QFDIARAF).plain = QFDIARAFShow;
  HFMenuBodyOf(HFMenuBody::QFDIAHLZ).plain = QFDIAHLZShow;
  HFWindowUnloaders["QFDIARAF"] = QFDIARAFUnload;
  HFWindowUnloaders["QFDIAHLZ"] = QFDIAHLZUnload;
}
