#include "ui/WindowRegistry.h"

#include <memory>

#include "core/QDGLOBAL.h"

#include "core/ui/QFINIT.h"
#include "menus/QFPRINTE.h"
#include "ui/HF.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "ui/QFSHOOPT.h"
#include "ui/QFSHOTXT.h"

namespace {

// The main window as designed. Its Form_Load is the program's start-up
// (global initialisation, splash, start file), not part of the window.
std::unique_ptr<HF>& mainWindow() {
  static std::unique_ptr<HF> w;
  return w;
}

// The options window shows the description of each option's value: every
// value of every option, then the values found at loading again.
void optionStates(QWidget* window, const std::function<void()>& look) {
  auto* w = static_cast<QFSHOOPT*>(window);
  for (int k = 1; k <= OPTCount; ++k) {
    const int32_t kept = *OPTValue(k);
    const int32_t count = QFSHOOPTOptions()[static_cast<size_t>(k - 1)].count;
    for (int32_t v = 1; v <= count; ++v) {
      w->SetUpDownValue(k, v);
      look();
    }
    w->SetUpDownValue(k, kept);
  }
}

}  // namespace

const std::vector<WindowEntry>& WindowRegistry() {
  static const std::vector<WindowEntry> windows = {
      {"HF", [] { return (mainWindow() = std::make_unique<HF>()).get(); }, [] { mainWindow().reset(); }},
      formEntry("QFINIT", QFINITForm),
      {"QFSHOOPT", []() -> QWidget* { return QFSHOOPTForm.get(); }, [] { QFSHOOPTUnload(); }, optionStates},
      {"QFSHOTXT", []() -> QWidget* { return &qfshotxt::TextWindowForm(); }, [] { qfshotxt::TextWindowUnload(); }},
      formEntry("QFDIALI4", QFDIALI4Form),
      formEntry("QFDIALD4", QFDIALD4Form),
      formEntry("QFPRINTE", QFPRINTEForm),
  };
  return windows;
}
