#include "raster/ui/QFSHOSTA.h"
#include "geometry/ui/QFSHOGEO.h"
#include "help/ui/QFSHOHLP.h"
#include "drawing/ui/QFDIABEZ.h"
#include "drawing/ui/QFDIAPLT.h"
#include "lettering/ui/QFDIAHLZ.h"
#include "lettering/ui/QFDIARAF.h"
#include "ui/WindowRegistry.h"

#include <memory>

#include "core/QDGLOBAL.h"
#include "core/commands/QPSUBBIL.h"

#include "core/ui/QFINIT.h"
#include "menus/QFPRINTE.h"
#include "script/RTA.h"
#include "script/ui/QFRTAACK.h"
#include "script/ui/QFRTADEB.h"
#include "script/ui/QFRTADIA.h"
#include "script/ui/QFRTAHLT.h"
#include "projection/ui/QFDIAGLO.h"
#include "terrain/ui/QFDIACCT.h"
#include "geometry/ui/QFDIASPL.h"
#include "ui/HF.h"
#include "ui/QFDIALD4.h"
#include "ui/QFDIALI4.h"
#include "ui/QFDIARMN.h"
#include "ui/QFDIACSC.h"
#include "ui/QFDIAGSC.h"
#include "ui/QFDIAISC.h"
#include "ui/QFDIARSC.h"
#include "ui/QFSHODMP.h"
#include "ui/QFSHOOPT.h"
#include "ui/QFSHOTXT.h"
#include "ui/QPPICSHO.h"

namespace {

// The main window as designed. Its Form_Load is the program's start-up
// (global initialisation, splash, start file), not part of the window.
std::unique_ptr<HF>& mainWindow() {
  static std::unique_ptr<HF> w;
  return w;
}

// The main window's three state labels follow the document flags: every
// combination of changed pixels and header, protection and undo state, then
// the flags as found.
void mainWindowStates(QWidget* window, const std::function<void()>& look) {
  auto& hf = *static_cast<HF*>(window);
  const auto pixels = GLBPixelsChanged, header = GLBHeaderChanged, readOnly = GLBReadOnly,
             undo = GLBUndoValid;
  const auto noUndo = GLBNoUndoCount;
  const std::string name = RMFileName[0];
  const auto render = PICRenderEnabled;
  PICRenderEnabled = -1;
  for (int changed = 0; changed < 4; ++changed)
    for (int protection = 0; protection < 3; ++protection)
      for (int restorable = 0; restorable < 4; ++restorable) {
        GLBPixelsChanged = int16_t(changed & 1 ? -1 : 0);
        GLBHeaderChanged = int16_t(changed & 2 ? -1 : 0);
        GLBReadOnly = int16_t(protection == 1 ? -1 : 0);
        RMFileName[0] = protection == 2 ? "<Noch keine Datei geöffnet>" : "/tmp/bild.fix";
        GLBUndoValid = int16_t(restorable & 1 ? -1 : 0);
        GLBNoUndoCount = restorable & 2 ? 1 : 0;
        PICShoImageInfo(hf, 0);
        look();
      }
  GLBPixelsChanged = pixels;
  GLBHeaderChanged = header;
  GLBReadOnly = readOnly;
  GLBUndoValid = undo;
  GLBNoUndoCount = noUndo;
  RMFileName[0] = name;
  PICRenderEnabled = render;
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

// The text window's captions follow its showing: locked or editable, either
// font, and the character set chosen from its menu.
void textWindowStates(QWidget* window, const std::function<void()>& look) {
  auto* w = static_cast<QFSHOTXT*>(window);
  const bool mono = QFSHOTXTPublic.FontIsMonospaced, locked = w->Locked();
  for (bool lock : {false, true})
    for (bool monospaced : {false, true}) {
      w->SetLocked(lock);
      QFSHOTXTPublic.FontIsMonospaced = monospaced;
      w->Form_Activate();
      look();
      w->Schriftart_Click();
      look();
    }
  w->SetLocked(false);
  w->mnuInDOS_Click();
  look();
  w->mnuInWin_Click();
  look();
  w->SetLocked(locked);
  QFSHOTXTPublic.FontIsMonospaced = mono;
}

// The halt window shows each run mode in Testmodus.
void haltWindowStates(QWidget* window, const std::function<void()>& look) {
  auto* w = static_cast<QFRTAHLT*>(window);
  const int32_t mode = RTARunMode;
  w->Schrittweise_Click();
  look();
  w->Fehlerhalt_Click();
  look();
  w->OhneHalt_Click();
  look();
  RTARunMode = mode;
}

// The processor dialog as each of its instructions prepares it.
void processorDialogStates(QWidget* window, const std::function<void()>& look) {
  auto* w = static_cast<QFRTADIA*>(window);
  for (const char* instruction : {"pause", "output", "input"}) {
    w->Prepare(9999, "Anwenderprogramm", instruction, "Mitteilung", "Symbolname", -1.23456789012345E-99);
    look();
  }
}

// The dump window in its editing form, which shows every control.
QWidget* dumpWindowForEditing() {
  const int16_t kept = DMPEditMode;
  DMPEditMode = -1;
  QWidget* w = QFSHODMPForm.get();
  DMPEditMode = kept;
  return w;
}

}  // namespace

const std::vector<WindowEntry>& WindowRegistry() {
  static const std::vector<WindowEntry> windows = {
      {"HF", [] { return (mainWindow() = std::make_unique<HF>()).get(); }, [] { mainWindow().reset(); },
       mainWindowStates},
      formEntry("QFINIT", QFINITForm),
      {"QFSHOOPT", []() -> QWidget* { return QFSHOOPTForm.get(); }, [] { QFSHOOPTUnload(); }, optionStates},
      {"QFSHOTXT", []() -> QWidget* { return &qfshotxt::TextWindowForm(); }, [] { qfshotxt::TextWindowUnload(); },
       textWindowStates},
      formEntry("QFDIALI4", QFDIALI4Form),
      formEntry("QFDIALD4", QFDIALD4Form),
      formEntry("QFPRINTE", QFPRINTEForm),
      formEntry("QFSHOSTA", QFSHOSTAForm),
      formEntry("QFSHOGEO", QFSHOGEOForm),
      formEntry("QFDIARMN", QFDIARMNForm),
      formEntry("QFDIAISC", QFDIAISCForm),
      formEntry("QFDIACSC", QFDIACSCForm),
      {"QFDIABEZ", []() -> QWidget* { return QFDIABEZForm.get(); }, [] { QFDIABEZForm.unload(); },
       [](QWidget* w, const std::function<void()>& look) {  // the labels follow the mode
         auto* bez = static_cast<QFDIABEZ*>(w);
         for (auto mode : {&QFDIABEZ::Quadratisch_Click, &QFDIABEZ::Ellipsenbogen_Click, &QFDIABEZ::Kubisch_Click}) {
           (bez->*mode)();
           look();
         }
       }},
      {"QFDIAPLT", []() -> QWidget* { return QFDIAPLTForm.get(); }, [] { QFDIAPLTUnload(); },
       [](QWidget* w, const std::function<void()>& look) {  // the layout of every tool
         for (int tool : {0, 2, 3, 8, 14, 22, 25, 37}) {
           static_cast<QFDIAPLT*>(w)->PlotTool_Click(tool);
           look();
         }
       }},
      formEntry("QFDIAGSC", QFDIAGSCForm),
      formEntry("QFDIARSC", QFDIARSCForm),
      formEntry("QFSHOHLP", QFSHOHLPForm),
      {"QFRTAHLT", []() -> QWidget* { return QFRTAHLTForm.get(); }, [] { QFRTAHLTForm.unload(); }, haltWindowStates},
      {"QFRTADIA", []() -> QWidget* { return QFRTADIAForm.get(); }, [] { QFRTADIAForm.unload(); },
       processorDialogStates},
      formEntry("QFRTAACK", QFRTAACKForm),
      {"QFRTADEB", []() -> QWidget* { return QFRTADEBForm.get(); }, [] { QFRTADEBUnload(); }},
      formEntry("QFDIACCT", QFDIACCTForm),
      formEntry("QFDIAGLO", QFDIAGLOForm),
      formEntry("QFDIARAF", QFDIARAFForm),
      formEntry("QFDIAHLZ", QFDIAHLZForm),
      formEntry("QFDIASPL", QFDIASPLForm),
      {"QFSHODMP", []() -> QWidget* { return dumpWindowForEditing(); }, [] { QFSHODMPForm.unload(); }},
  };
  return windows;
}
